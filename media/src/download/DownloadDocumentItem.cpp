#include "media/download/DownloadDocumentItem.h"

#include <fstream>
#include <system_error>

#include "chat/store/Storage.h"
#include "foundation/FileUtils.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/images/DocumentPreview.h"
#include "foundation/images/ImageUtils.h"
#include "media/images/AvatarRecordOf.h"
#include "platform/core/Log.h"
#include "schema/local/LocalMessages.h"
#include "schema/local/TL_outDocument.h"

namespace fs = std::filesystem;

namespace lumoro {

namespace {

const std::shared_ptr<SVDocument>& documentOf(const TL_localMessage& message) {
    static const std::shared_ptr<SVDocument> none;
    return message.media ? message.media->document : none;
}

std::optional<std::string> finalPath(const SVDocument& document) {
    MessageMediaInfo info;
    info.kind = MessageMediaKind::Document;
    info.id = document.n_id;
    info.accessHash = document.access_hash;
    info.document = {document.file_name, document.mime_type, document.size, false, {}};
    return mediaFilePath(info);
}

// Written next to the target first, so a reader never sees half a picture.
bool writeAtomically(const fs::path& path, const std::string& bytes) {
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) fs::remove(temporary, error);
    return !error;
}

}  // namespace

fs::path DownloadDocumentItem::downloadPath(int64_t documentId) {
    return FileUtilsHost::current()->documentsFolder() / (std::to_string(documentId) + ".download");
}

DownloadDocumentItem::DownloadDocumentItem(std::shared_ptr<TL_localMessage> message, Storage& store,
                                           ImageCache& images)
    : message_(std::move(message)), store_(store), images_(images) {}

std::shared_ptr<DownloadDocumentItem> DownloadDocumentItem::initWithObject(std::shared_ptr<TL_localMessage> message,
                                                                           Storage& store, ImageCache& images) {
    if (!message || !documentOf(*message)) return nullptr;
    const SVDocument& document = *documentOf(*message);
    Media media;
    media.id = document.n_id;
    media.accessHash = document.access_hash;
    media.dcId = document.dc_id;
    media.size = document.size;
    media.localPath = downloadPath(document.n_id);
    media.encrypted = std::dynamic_pointer_cast<TL_destructMessage>(message) != nullptr;
    auto item = std::make_shared<DownloadDocumentItem>(std::move(message), store, images);
    item->setMedia(Kind::Document, std::move(media));
    return item;
}

void DownloadDocumentItem::willComplete() {
    const std::shared_ptr<SVDocument> document = documentOf(*message_);
    if (!document) return;
    const fs::path file = putFileInPlace();
    if (file.empty()) return;
    message_->media->document = TL_outDocument::outWithDocument(*document, file.string());
    store_.updateMessages({message_});
    keepThumbnail(file);
}

// The place of the file once it is in place; empty when there is no file to
// show, and the message is then left as it was.
fs::path DownloadDocumentItem::putFileInPlace() {
    const fs::path downloaded = localPath();
    const std::optional<std::string> target = finalPath(*documentOf(*message_));
    if (!target) {
        LUM_LOG_ERROR("the downloaded document %s has no name to keep it under", downloaded.string().c_str());
        return {};
    }
    std::error_code error;
    const bool arrived = fs::is_regular_file(downloaded, error);
    if (fs::path(*target) == downloaded) return arrived ? downloaded : fs::path();
    if (fs::exists(*target, error)) {
        // The same document was kept before: that file stays.
        if (arrived) fs::remove(downloaded, error);
        setLocalPath(*target);
        return *target;
    }
    if (!arrived) {
        LUM_LOG_ERROR("the downloaded document %s is gone; nothing is kept", downloaded.string().c_str());
        return {};
    }
    fs::rename(downloaded, *target, error);
    if (error) {
        LUM_LOG_ERROR("the downloaded document cannot move to %s: %s", target->c_str(), error.message().c_str());
        return {};
    }
    setLocalPath(*target);
    return *target;
}

void DownloadDocumentItem::keepThumbnail(const fs::path& file) {
    const std::shared_ptr<SVPhotoSize> thumb = documentOf(*message_)->thumb;
    if (!thumb || std::dynamic_pointer_cast<TL_photoSizeEmpty>(thumb) || !thumb->location) return;
    const plat::ImagePtr preview = previewImageForDocument(file, kPreviewScale);
    if (!preview || !preview->isValid()) return;
    const SVPictureLocationPtr location = pictureLocationOf(thumb->location);
    if (const std::optional<std::string> jpeg = compressImage(*preview, kThumbnailQuality)) {
        const std::string cached = locationFilePath(location->cacheKey(), "tiff");
        if (!writeAtomically(cached, *jpeg)) LUM_LOG_WARN("the document's thumbnail cannot be written to %s", cached.c_str());
    }
    images_.setImage(preview, *location);
}

}  // namespace lumoro
