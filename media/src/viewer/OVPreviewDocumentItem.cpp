/*
 * Represents a received document in the viewer and finds its file on disk. initWithItem() succeeds
 * only if a file is found, trying the received-documents store first, then the message's file
 * name, then the name at the end of its content. The last two are looked up by
 * fileInMessageFiles(), which accepts just a plain name of a regular file directly in the message
 * folder. Title, copying and thumbnail come from the attached TL_document, if there is one.
 */
#include "media/viewer/OVPreviewDocumentItem.h"

#include <system_error>

#include "platform/core/Log.h"
#include "schema/Schema.h"
#include "store/CardFolders.h"
#include "store/ReceivedDocuments.h"
#include "uikit/images/ImageCache.h"

namespace lumoro {

namespace {

constexpr int kMessageFiles = 13;
namespace fs = std::filesystem;

// Whether `path`, with every link followed, still lies directly in `folder`.
bool staysIn(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    // canonical() fails for a path that does not exist, and such a path counts as outside.
    const fs::path realFolder = fs::canonical(folder, error);
    if (error) return false;
    const fs::path realFile = fs::canonical(path, error);
    if (error) return false;
    return realFile.parent_path() == realFolder;
}

}  // namespace

std::optional<fs::path> OVPreviewDocumentItem::fileInMessageFiles(const std::string& name) {
    // A name that bareFileName() would change is refused, not shortened, so a different file is
    // never opened in its place. An embedded zero would cut the path short in system calls.
    if (name.empty() || name.find('\0') != std::string::npos || card_folders::bareFileName(name) != name) {
        if (!name.empty()) LUM_LOG_WARN("document name refused: not a bare file name");
        return std::nullopt;
    }
    const fs::path folder = card_folders::getFolderPathForFileType(kMessageFiles);
    const fs::path path = folder / name;
    std::error_code error;
    if (!fs::is_regular_file(path, error) || !staysIn(folder, path)) return std::nullopt;
    return path;
}

std::optional<fs::path> OVPreviewDocumentItem::mediaPath() const {
    if (!object_.message || !object_.message->mContent) return std::nullopt;
    const std::string& content = *object_.message->mContent;
    // "a:b:report.pdf" gives "report.pdf"; content without a colon is taken whole.
    const size_t colon = content.rfind(':');
    return fileInMessageFiles(colon == std::string::npos ? content : content.substr(colon + 1));
}

std::shared_ptr<OVPreviewDocumentItem> OVPreviewDocumentItem::initWithItem(const PreviewObject& object) {
    if (!object.message || !object.message->mFilename) return nullptr;
    auto item = std::make_shared<OVPreviewDocumentItem>(object);
    item->url_ = ReceivedDocuments::shared().fileOf(*object.message->mFilename);
    if (!item->url_) item->url_ = fileInMessageFiles(*object.message->mFilename);
    if (!item->url_) item->url_ = item->mediaPath();
    if (!item->url_) return nullptr;
    return item;
}

bool OVPreviewDocumentItem::isEqualToItem(const OVPreviewItem& other) const { return sameMessage(*this, other); }

std::shared_ptr<TL_document> OVPreviewDocumentItem::document() const {
    auto* message = dynamic_cast<TL_message*>(object_.media.get());
    auto* media = message ? dynamic_cast<TL_messageMediaDocument*>(message->media.get()) : nullptr;
    return media ? std::dynamic_pointer_cast<TL_document>(media->document) : nullptr;
}

std::string OVPreviewDocumentItem::previewItemTitle() const {
    auto doc = document();
    return doc ? doc->file_name : std::string();
}

bool OVPreviewDocumentItem::canCopy() const {
    auto doc = document();
    // rfind with position 0 matches at the start only, so this is a prefix test.
    return doc && doc->mime_type.rfind("image/", 0) == 0;
}

plat::ImagePtr OVPreviewDocumentItem::previewImage() {
    // The flag is set before the work, so a missing thumbnail is remembered as well and not looked
    // for again.
    if (previewMade_) return preview_;
    previewMade_ = true;
    auto doc = document();
    if (!doc || !doc->thumb) return nullptr;
    if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(doc->thumb)) {
        preview_ = plat::Image::fromData(std::string(cached->bytes.begin(), cached->bytes.end()));
    } else if (auto size = std::dynamic_pointer_cast<SVPhotoSize>(doc->thumb); size && size->location) {
        SVPictureLocation location;
        location.volume_id = size->location->volume_id;
        location.secret = size->location->secret;
        // Asks the memory cache only; a thumbnail that is not there gives null.
        preview_ = ImageCache::sharedManager().imageFromMemory(location);
    }
    return preview_;
}

}  // namespace lumoro
