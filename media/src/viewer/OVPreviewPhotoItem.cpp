/*
 * Represents a photo in the viewer, either from a chat message or from a plain path. url() prefers
 * the path given to initWithPath() and otherwise builds one in the chat-image folder from the
 * message's file name. previewImage() separately offers a picture already in the memory cache,
 * found through the location of the photo's last size.
 */
#include "media/viewer/OVPreviewPhotoItem.h"

#include "foundation/LocalizedStringTable.h"
#include "schema/Schema.h"
#include "store/CardFolders.h"
#include "uikit/images/ImageCache.h"

namespace lumoro {

namespace {

constexpr int kMessageImages = 3;

// Every ".tiff" of the name becomes ".jpg": only the proposed name changes.
std::string tiffAsJpeg(std::string name) {
    for (size_t at; (at = name.find(".tiff")) != std::string::npos;) name.replace(at, 5, ".jpg");
    return name;
}

}  // namespace

std::shared_ptr<OVPreviewPhotoItem> OVPreviewPhotoItem::initWithItem(const PreviewObject& object) {
    return std::make_shared<OVPreviewPhotoItem>(object);
}

std::shared_ptr<OVPreviewPhotoItem> OVPreviewPhotoItem::initWithPath(const std::filesystem::path& path) {
    // The empty object has no message or media, so path_ is the only source for url() here, and
    // previewImage() gives null.
    auto item = std::make_shared<OVPreviewPhotoItem>(PreviewObject{});
    item->path_ = path;
    return item;
}

bool OVPreviewPhotoItem::isEqualToItem(const OVPreviewItem& other) const {
    // A photo opened from the chat and the same one in a collection match when their message ids
    // agree.
    const Kind k = other.kind();
    return (k == Kind::Photo || k == Kind::CollectionPhoto) && other.previewObject().msgId == object_.msgId;
}

std::optional<std::filesystem::path> OVPreviewPhotoItem::mediaPath() const {
    if (!object_.message || !object_.message->mFilename) return std::nullopt;
    // A peer's name: only its last element, inside the chat-image folder.
    const std::string name = card_folders::bareFileName(*object_.message->mFilename);
    if (name.empty()) return std::nullopt;
    // The path is built without checking that the file exists.
    return card_folders::getFolderPathForFileType(kMessageImages) / name;
}

std::optional<std::filesystem::path> OVPreviewPhotoItem::url() const {
    if (path_) return path_;
    return mediaPath();
}

std::string OVPreviewPhotoItem::previewItemTitle() const { return LocalizedStringTable::lookup("Photo"); }

std::string OVPreviewPhotoItem::fileName() const { return tiffAsJpeg(lastComponentOr(url(), "file")); }

plat::ImagePtr OVPreviewPhotoItem::previewImage() {
    // The first answer is kept, null included, so an image cached later is not picked up by this
    // item.
    if (previewMade_) return preview_;
    previewMade_ = true;
    auto* message = dynamic_cast<TL_message*>(object_.media.get());
    auto* media = message ? dynamic_cast<TL_messageMediaPhoto*>(message->media.get()) : nullptr;
    if (!media || !media->photo || media->photo->sizes.empty()) return nullptr;
    auto last = std::dynamic_pointer_cast<SVPhotoSize>(media->photo->sizes.back());
    if (!last || !last->location) return nullptr;
    SVPictureLocation location;
    location.volume_id = last->location->volume_id;
    location.secret = last->location->secret;
    preview_ = ImageCache::sharedManager().imageFromMemory(location);
    return preview_;
}

}  // namespace lumoro
