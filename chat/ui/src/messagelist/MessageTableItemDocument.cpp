#include "chat/ui/messagelist/MessageTableItemDocument.h"

#include <atomic>

#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "media/download/DownloadDocumentItem.h"
#include "media/images/AvatarRecordOf.h"
#include "platform/core/Log.h"
#include "schema/local/LocalMessages.h"
#include "schema/local/TL_outDocument.h"
#include "store/ReceivedDocuments.h"

namespace lumoro {

namespace {

constexpr std::string_view kSizePrefix = "E-FILE-SIZE:";

std::atomic<Storage*> gDownloadStore{nullptr};

}  // namespace

MessageTableItemDocument::ServiceContent MessageTableItemDocument::parseServiceContent(const std::string& content) {
    ServiceContent parsed;
    const size_t colon = content.rfind(':');
    if (colon != std::string::npos) parsed.fileName = content.substr(colon + 1);
    if (content.size() > kSizePrefix.size() && content.compare(0, kSizePrefix.size(), kSizePrefix) == 0) {
        const size_t space = content.find(' ', kSizePrefix.size());
        if (space != std::string::npos) parsed.fileSize = content.substr(kSizePrefix.size(), space - kSizePrefix.size());
    }
    if (parsed.fileSize.empty() && !content.empty())
        LUM_LOG_INFO("a file message's content has no size text (%zu characters)", content.size());
    return parsed;
}

void MessageTableItemDocument::initWithObject1(const lumMessage& message) {
    MessageTableItemMedia::initWithObject1(message);
    const ServiceContent parsed = parseServiceContent(message.mContent.value_or(""));
    setFileName(parsed.fileName);
    fileSize_ = parsed.fileSize;
    setBlockSize({kBlockWidth, 36});
    state_ = Uploading;
    thumbSize_ = {38, 38};
}

void MessageTableItemDocument::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItemMedia::initWithObject(message);
    const auto& doc = document();
    setFileName(doc && !doc->file_name.empty() ? doc->file_name : "undefined.file");
    fileSize_ = trim(sizeToTransformedValuePretty(doc ? doc->size : 0));
    std::shared_ptr<SVFileLocation> location;
    if (isHasThumb()) {
        thumbSize_ = {100, 100};
        location = doc->thumb->location;
        if (auto cached = std::dynamic_pointer_cast<TL_photoCachedSize>(doc->thumb); cached && !cached->bytes.empty())
            cachedThumb_ = pictureOfBytes(cached->bytes);
    } else {
        thumbSize_ = {50, 50};
    }
    thumbObject_ = SVImageObject::initWithLocation(location ? pictureLocationOf(location) : nullptr, cachedThumb_);
    thumbObject_->setImageSize(thumbSize_);
    setBlockSize({kBlockWidth, thumbSize_.height + 6});
    state_ = isset() ? Downloaded : NotDownloaded;
    checkStartDownload(isGroupMessage() ? kGroupFlag : kPrivateFlag, size(), DownloadItem::Kind::Document);
}

const std::shared_ptr<SVDocument>& MessageTableItemDocument::document() const {
    static const std::shared_ptr<SVDocument> none;
    return message() && message()->media ? message()->media->document : none;
}

bool MessageTableItemDocument::isHasThumb() const {
    const auto& doc = document();
    return doc && doc->thumb && !dynamic_cast<TL_photoSizeEmpty*>(doc->thumb.get());
}

int32_t MessageTableItemDocument::size() const { return document() ? document()->size : 0; }

std::optional<std::string> MessageTableItemDocument::path() const {
    const auto& doc = document();
    if (!doc) return std::nullopt;
    if (auto out = std::dynamic_pointer_cast<TL_outDocument>(doc)) return out->file_path;
    MessageMediaInfo info;
    info.kind = MessageMediaKind::Document;
    info.id = doc->n_id;
    info.accessHash = doc->access_hash;
    info.document = {doc->file_name, doc->mime_type, doc->size, false, {}};
    return mediaFilePath(info);
}

bool MessageTableItemDocument::isset() const {
    const auto file = path();
    return file && isPathExists(*file) && FileUtils::checkNormalizedSize(*file, size());
}

std::optional<std::filesystem::path> MessageTableItemDocument::localFile() const {
    if (!message1()) {
        if (!isset()) return std::nullopt;
        return path();
    }
    std::error_code error;
    auto existing = [&error](const std::optional<std::filesystem::path>& file) {
        return file && std::filesystem::is_regular_file(*file, error);
    };
    if (auto saved = ReceivedDocuments::shared().fileOf(message1()->mFilename.value_or(""))) return saved;
    if (auto named = messageFile(kDocumentFolder, message1()->mFilename); existing(named)) return named;
    const std::string content = message1()->mContent.value_or("");
    const size_t colon = content.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    if (auto fromContent = messageFile(kDocumentFolder, content.substr(colon + 1)); existing(fromContent))
        return fromContent;
    return std::nullopt;
}

DownloadItemPtr MessageTableItemDocument::downloadItemForKind(DownloadItem::Kind kind) const {
    if (kind != DownloadItem::Kind::Document || !localMessage()) return MessageTableItemMedia::downloadItemForKind(kind);
    if (Storage* store = gDownloadStore.load()) return DownloadDocumentItem::initWithObject(localMessage(), *store);
    return DownloadDocumentItem::initWithObject(localMessage());
}

void MessageTableItemDocument::setDownloadStore(Storage* store) { gDownloadStore = store; }

bool MessageTableItemDocument::canDownload() const { return document() && document()->dc_id != 0; }

}  // namespace lumoro
