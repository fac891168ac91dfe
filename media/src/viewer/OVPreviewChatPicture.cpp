/*
 * Finds the local file of a chat picture or a user's profile picture, and downloads it when it is
 * not there. previewItemURL() answers with the file, or with nothing after starting a
 * PictureFetch; when that completes, the controller showing the item is told to refresh and can
 * ask again. The two classes differ in where the location comes from, how the file is named, and
 * whether a finished download is let go.
 */
#include "media/viewer/OVPreviewChatPicture.h"

#include "media/images/AvatarRecordOf.h"

#include "chat/engine/FileLocationExtensions.h"
#include "foundation/FileUtils.h"
#include "platform/core/MainQueue.h"
#include "foundation/LocalizedStringTable.h"
#include "media/viewer/OVMediaController.h"
#include "schema/Schema.h"
#include "service/lumRestfulAPI.h"
#include "store/CardFolders.h"

namespace lumoro {

namespace {

std::shared_ptr<SVFileLocation> lastSizeLocation(const std::shared_ptr<TLObject>& media) {
    auto* photo = dynamic_cast<TL_photo*>(media.get());
    if (!photo || photo->sizes.empty()) return nullptr;
    auto last = std::dynamic_pointer_cast<SVPhotoSize>(photo->sizes.back());
    return last ? last->location : nullptr;
}

// "photo.tiff" becomes "photo.jpg". Each replacement shortens the name by one character, so the
// loop ends.
std::string tiffNameAsJpeg(std::string name) {
    for (size_t at; (at = name.find(".tiff")) != std::string::npos;) name.replace(at, 5, ".jpg");
    return name;
}

std::optional<std::filesystem::path> onDiskOrFetch(OVPreviewItem& item, PictureFetch& fetch,
                                                   const std::shared_ptr<SVFileLocation>& location, bool dropWhenDone) {
    const auto url = item.url();
    if (url && checkFileSize(url->string(), 0)) return url;
    // The viewer may ask again while a download is held; no second one starts. Without a location
    // nothing can be fetched, and the answer stays empty.
    if (!fetch.holds() && location) fetch.start(item, location, dropWhenDone);
    return std::nullopt;
}

}  // namespace

void PictureFetch::start(OVPreviewItem& owner, const std::shared_ptr<SVFileLocation>& location, bool dropWhenDone) {
    SVPictureLocationPtr picture = pictureLocationOf(location);
    item_ = DownloadItem::photoItem(picture, 0);
    if (!item_) return;
    auto listener = DownloadEventListener::initWithItem(item_);
    // The owner gets the listener and the item gets the event before start(), so a completion that
    // comes at once is not missed.
    owner.setDownloadListener(listener);
    item_->addEvent(listener);
    // The fetch is a member of its owner, so `this` is valid only while the owner lives. The
    // handlers lock the weak pointer before they touch item_.
    std::weak_ptr<OVPreviewItem> weak = owner.weak_from_this();
    listener->setCompleteHandler([weak, dropWhenDone, this](const DownloadItemPtr&) {
        auto self = weak.lock();
        if (!self) return;
        OVMediaController* current = OVMediaController::getCurrentController();
        // The user may have moved on to another picture by now; then nothing is refreshed.
        if (current && current->currentItem() == self) current->refreshCurrentPreviewItem();
        // Dropped after the item has finished delivering, never inside it.
        if (dropWhenDone) plat::dispatchMain([weak, this] {
            if (weak.lock()) item_.reset();
        });
    });
    item_->start();
}

std::shared_ptr<OVPreviewChatPicture> OVPreviewChatPicture::initWithItem(const PreviewObject& object) {
    if (!dynamic_cast<TL_photo*>(object.media.get())) return nullptr;  // TL_photoEmpty and anything else
    return std::make_shared<OVPreviewChatPicture>(object);
}

std::shared_ptr<SVFileLocation> OVPreviewChatPicture::location() const { return lastSizeLocation(object_.media); }

bool OVPreviewChatPicture::isEqualToItem(const OVPreviewItem& other) const {
    auto* picture = dynamic_cast<const OVPreviewChatPicture*>(&other);
    if (!picture) return false;
    auto mine = location(), theirs = picture->location();
    // Two pictures without a location count as equal, one with and one without do not.
    if (!mine || !theirs) return mine == theirs;
    return isEqual(*mine, *theirs);
}

std::optional<std::filesystem::path> OVPreviewChatPicture::url() const {
    auto at = location();
    if (!at) return std::nullopt;
    return locationFilePath(cacheKey(at), "tiff");
}

std::optional<std::filesystem::path> OVPreviewChatPicture::previewItemURL() {
    // Dropped when it ends, so a later request can fetch again.
    return onDiskOrFetch(*this, fetch_, location(), true);
}

std::string OVPreviewChatPicture::previewItemTitle() const { return LocalizedStringTable::lookup("Photo"); }

std::string OVPreviewChatPicture::fileName() const { return tiffNameAsJpeg(lastComponentOr(url(), "file")); }

std::shared_ptr<OVPreviewUserPicture> OVPreviewUserPicture::initWithItem(const PreviewObject& object) {
    // url() builds the file name from the user's headImageFilename, so a picture without a user
    // could never be found on disk.
    if (!object.user) return nullptr;
    return std::make_shared<OVPreviewUserPicture>(object);
}

std::shared_ptr<SVFileLocation> OVPreviewUserPicture::location() const {
    return std::dynamic_pointer_cast<SVFileLocation>(object_.media);
}

bool OVPreviewUserPicture::isEqualToItem(const OVPreviewItem& other) const {
    auto* picture = dynamic_cast<const OVPreviewUserPicture*>(&other);
    if (!picture) return false;
    auto mine = location(), theirs = picture->location();
    // Without both locations to compare, only items sharing the same media object are equal.
    if (!mine || !theirs) return object_.media == other.previewObject().media;
    return isEqual(*mine, *theirs);
}

std::optional<std::filesystem::path> OVPreviewUserPicture::url() const {
    if (!object_.user) return std::nullopt;
    return card_folders::getFolderPathForFileType(card_folders::kCardFiles) /
           lumRestfulAPI::stringMD5(object_.user->headImageFilename);
}

std::optional<std::filesystem::path> OVPreviewUserPicture::previewItemURL() {
    // Unlike a chat picture, the finished download stays in fetch_ instead of being dropped.
    return onDiskOrFetch(*this, fetch_, location(), false);
}

std::string OVPreviewUserPicture::previewItemTitle() const { return LocalizedStringTable::lookup("Photo"); }

std::string OVPreviewUserPicture::fileName() const { return tiffNameAsJpeg(lastComponentOr(url(), "file")); }

}  // namespace lumoro
