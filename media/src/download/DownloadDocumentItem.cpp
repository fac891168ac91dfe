#include "media/download/DownloadDocumentItem.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
#include "store/ReceivedDocuments.h"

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

bool writeAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        left -= static_cast<size_t>(done);
    }
    return true;
}

// Written next to the target first, so a reader never sees half a picture;
// the file beside it is a new one of our own, never reached through a link.
bool writeAtomically(const fs::path& path, const std::string& bytes) {
    static std::atomic<unsigned> written{0};
    const fs::path temporary = path.string() + "." + std::to_string(++written) + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool whole = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    std::error_code error;
    if (whole && closed) fs::rename(temporary, path, error);
    if (!whole || !closed || error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

bool isPlainFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

// A file already at the document's place that is the document kept before:
// a plain file (never a link) with a visible name. The file name chooser
// only gives an existing name for a file of the document's size.
bool keptBefore(const fs::path& target) {
    const std::string name = target.filename().string();
    return isPlainFile(target) && !name.empty() && name.front() != '.';
}

}  // namespace

fs::path DownloadDocumentItem::downloadPath(int64_t documentId) {
    return FileUtilsHost::current()->documentsFolder() / (std::to_string(documentId) + ".download");
}

DownloadDocumentItem::DownloadDocumentItem(std::shared_ptr<TL_localMessage> message, Storage* store,
                                           ImageCache& images)
    : message_(std::move(message)), store_(store), images_(images) {}

std::shared_ptr<DownloadDocumentItem> DownloadDocumentItem::initWithObject(std::shared_ptr<TL_localMessage> message) {
    return make(std::move(message), nullptr, ImageCache::sharedManager());
}

std::shared_ptr<DownloadDocumentItem> DownloadDocumentItem::initWithObject(std::shared_ptr<TL_localMessage> message,
                                                                           Storage& store, ImageCache& images) {
    return make(std::move(message), &store, images);
}

std::shared_ptr<DownloadDocumentItem> DownloadDocumentItem::make(std::shared_ptr<TL_localMessage> message,
                                                                 Storage* store, ImageCache& images) {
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
    (store_ ? *store_ : Storage::manager()).updateMessages({message_});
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
    const bool arrived = isPlainFile(downloaded);
    if (fs::path(*target) == downloaded) return arrived ? downloaded : fs::path();
    if (keptBefore(*target)) {
        // The same document was kept before: that file stays.
        std::error_code error;
        if (arrived) fs::remove(downloaded, error);
        setLocalPath(*target);
        return *target;
    }
    if (!arrived) {
        LUM_LOG_ERROR("the downloaded document %s is gone; nothing is kept", downloaded.string().c_str());
        return {};
    }
    return moveToNewFile(downloaded, *target);
}

// The download takes the place of a new empty file made for it at the
// document's name (or the next free one), so a link or a file planted there
// is neither followed nor replaced.
fs::path DownloadDocumentItem::moveToNewFile(const fs::path& downloaded, const fs::path& target) {
    const std::optional<fs::path> reserved =
        ReceivedDocuments::shared().reserve(target.parent_path(), target.filename().string());
    if (!reserved) return {};
    std::error_code error;
    fs::rename(downloaded, *reserved, error);
    if (error) {
        LUM_LOG_ERROR("the downloaded document cannot move to %s: %s", reserved->c_str(), error.message().c_str());
        fs::remove(*reserved, error);
        return {};
    }
    setLocalPath(*reserved);
    return *reserved;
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
