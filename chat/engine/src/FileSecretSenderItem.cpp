#include "chat/engine/FileSecretSenderItem.h"

#include <filesystem>

#include "SenderFiles.h"
#include "chat/engine/Crypto.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/FileLocationExtensions.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "foundation/FileUtils.h"
#include "platform/core/Log.h"
#include "schema/TLClassStore.h"

namespace lumoro {

namespace {

constexpr size_t kRandomBytes = 256;
constexpr float kCompressionShare = 10;
constexpr float kUploadShare = 90;

std::string photoPath(const SVMessageMedia& media) {
    if (!media.photo || media.photo->sizes.empty()) return {};
    auto last = std::dynamic_pointer_cast<SVPhotoSize>(media.photo->sizes.back());
    if (!last) return {};
    MessageMediaInfo info;
    info.kind = MessageMediaKind::Photo;
    info.photoCacheKey = cacheKey(last->location);
    return mediaFilePath(info).value_or(std::string());
}

// Where the file is kept for sending, by the message's media; none for a video.
std::string exportPathFor(const TL_localMessage& message) {
    const SVMessageMedia* media = message.media.get();
    const auto id = static_cast<uint64_t>(message.randomId);
    if (auto document = dynamic_cast<const TL_messageMediaDocument*>(media); document && document->document)
        return exportPath(id, senderfiles::extensionOf(document->document->file_name));
    if (dynamic_cast<const TL_messageMediaAudio*>(media)) return exportPath(id, "mp3");
    if (media && dynamic_cast<const TL_messageMediaPhoto*>(media)) return photoPath(*media);
    return {};
}

int32_t keyState(const TL_conversation& dialog) {
    auto chat = encryptedChat(dialog);
    return chat ? EncryptedParams::findAndCreate(chat->n_id)->state() : EncryptedParams::kWaiting;
}

}  // namespace

std::shared_ptr<FileSecretSenderItem> FileSecretSenderItem::initWithPath(const std::string& path, int32_t uploadType,
                                                                         std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<FileSecretSenderItem>();
    sender->setDialog(std::move(dialog));
    sender->setFilePath(path);
    sender->setUploaderType(uploadType);
    if (uploadType == UploadOperation::kDocument) {
        std::lock_guard lock(sender->secretMutex_);
        sender->mimeType_ = FileUtils::sharedManager()
                                .mimetypefromExtension(senderfiles::extensionOf(std::filesystem::path(path).filename()))
                                .value_or("");
    }
    return sender;
}

std::shared_ptr<FileSecretSenderItem> FileSecretSenderItem::initWithImage(const plat::ImagePtr&, int32_t uploadType,
                                                                          std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<FileSecretSenderItem>();
    sender->setDialog(std::move(dialog));
    sender->setUploaderType(uploadType);
    return sender;
}

int32_t FileSecretSenderItem::uploadType() const {
    std::lock_guard lock(secretMutex_);
    return uploadType_;
}
void FileSecretSenderItem::setUploaderType(int32_t type) {
    std::lock_guard lock(secretMutex_);
    uploadType_ = type;
}
std::string FileSecretSenderItem::mimeType() const {
    std::lock_guard lock(secretMutex_);
    return mimeType_;
}
Bytes FileSecretSenderItem::key() const {
    std::lock_guard lock(secretMutex_);
    return key_;
}
Bytes FileSecretSenderItem::iv() const {
    std::lock_guard lock(secretMutex_);
    return iv_;
}
std::shared_ptr<UploadOperation> FileSecretSenderItem::uploader() const {
    std::lock_guard lock(secretMutex_);
    return uploader_;
}

void FileSecretSenderItem::performRequest() {
    auto upload = std::make_shared<UploadOperation>();
    const int32_t type = uploadType();
    {
        std::lock_guard lock(secretMutex_);
        uploader_ = upload;
        key_ = Crypto::randomBytes(kFileKeySize);
        iv_ = Crypto::randomBytes(kFileKeySize);
    }
    auto conversation = dialog();
    auto sending = message();
    if (!conversation || !sending || keyState(*conversation) != EncryptedParams::kEstablished) {
        LUM_LOG_INFO("the secret chat's key is not established; the file is not uploaded");
        return;
    }
    const std::string exported = exportPathFor(*sending);
    std::string path = filePath();
    if (path.empty()) path = exported;
    if (!exported.empty() && path != exported) {
        if (!senderfiles::copyTo(path, exported)) {
            setState(kFailed);
            return;
        }
        path = exported;
        save(sending, true);
    }
    setFilePath(path);

    // The sender holds its upload: the upload's reports reach the sender
    // weakly, or the two would keep each other for ever.
    std::weak_ptr<FileSecretSenderItem> weak = std::static_pointer_cast<FileSecretSenderItem>(shared_from_this());
    upload->setUploadComplete([weak](UploadOperation&, const std::shared_ptr<TLObject>& file) {
        if (auto sender = weak.lock()) sender->uploaded(file);
    });
    upload->setUploadProgress([weak, type](UploadOperation&, uint64_t done, uint64_t total) {
        auto sender = weak.lock();
        if (!sender || total == 0) return;
        const float share = float(double(done) / double(total));
        sender->setProgress(type == UploadOperation::kVideo ? kCompressionShare + share * kUploadShare : share * 100);
    });
    if (type == UploadOperation::kVideo) {
        MessageSender::compressVideo(
            path, sending->randomId,
            [weak](bool made, const std::string& output) {
                if (auto sender = weak.lock()) sender->compressed(made, output);
            },
            [weak](float fraction) {
                if (auto sender = weak.lock()) sender->setProgress(fraction * kCompressionShare);
            });
        return;
    }
    upload->setFilePath(path);
    upload->encryptedready(type, key(), iv());
}

void FileSecretSenderItem::compressed(bool made, const std::string& output) {
    if (state() == kCancelled) return;
    std::error_code error;
    if (!made && !std::filesystem::exists(output, error)) {
        LUM_LOG_ERROR("the video could not be exported; it is not sent");
        setState(kFailed);
        return;
    }
    auto upload = uploader();
    if (!upload) return;
    setFilePath(output);
    upload->setFilePath(output);
    upload->encryptedready(UploadOperation::kVideo, key(), iv());
    auto sending = message();
    if (sending && sending->media && sending->media->video) sending->media->video->size = upload->total_size();
    if (made && sending) save(sending, true);
    setState(state());
}

std::shared_ptr<SVDecryptedMessageMedia> FileSecretSenderItem::decryptedMedia(int32_t size) const {
    auto sending = message();
    const SVMessageMedia* media = sending ? sending->media.get() : nullptr;
    if (!media) return nullptr;
    const Bytes fileKey = key(), fileIv = iv();
    switch (uploadType()) {
        case UploadOperation::kPhoto: {
            if (!media->photo || media->photo->sizes.empty()) return nullptr;
            auto first = std::dynamic_pointer_cast<SVPhotoSize>(media->photo->sizes.front());
            auto last = std::dynamic_pointer_cast<SVPhotoSize>(media->photo->sizes.back());
            if (!first || !last) return nullptr;
            return TL_decryptedMessageMediaPhoto::create(first->bytes, first->w, first->h, last->w, last->h, size,
                                                         fileKey, fileIv);
        }
        case UploadOperation::kVideo: {
            if (!media->video) return nullptr;
            auto thumb = std::dynamic_pointer_cast<SVPhotoSize>(media->video->thumb);
            return TL_decryptedMessageMediaVideo::create(thumb ? thumb->bytes : Bytes{}, thumb ? thumb->w : 0,
                                                         thumb ? thumb->h : 0, media->video->duration, "mp4",
                                                         media->video->w, media->video->h, size, fileKey, fileIv);
        }
        case UploadOperation::kDocument: {
            if (!media->document) return nullptr;
            auto thumb = std::dynamic_pointer_cast<SVPhotoSize>(media->document->thumb);
            return TL_decryptedMessageMediaDocument::create(
                thumb ? thumb->bytes : Bytes{}, thumb ? thumb->w : 0, thumb ? thumb->h : 0,
                std::filesystem::path(filePath()).filename().string(), mimeType(), size, fileKey, fileIv);
        }
        case UploadOperation::kAudio:
            if (!media->audio) return nullptr;
            return TL_decryptedMessageMediaAudio::create(media->audio->duration, "opus", size, fileKey, fileIv);
        default:
            return nullptr;
    }
}

void FileSecretSenderItem::uploaded(const std::shared_ptr<TLObject>& file) {
    auto sending = message();
    auto conversation = dialog();
    auto upload = uploader();
    if (!sending || !conversation || !upload) return;
    auto decrypted = TL_decryptedMessage::create(sending->randomId, Crypto::randomBytes(kRandomBytes), "",
                                                 decryptedMedia(upload->total_size()));
    auto blob = TLClassStore::sharedManager().serialize(decrypted);
    auto payload = blob ? MessageSender::getEncrypted(*conversation, *blob) : std::nullopt;
    auto chat = encryptedChat(*conversation);
    auto encryptedFile = std::dynamic_pointer_cast<SVInputEncryptedFile>(file);
    if (!payload || !chat || !encryptedFile) {
        LUM_LOG_WARN("the secret file's message could not be encrypted; nothing is sent");
        return;
    }
    DroppedRequests::drop(TLAPI_messages_sendEncryptedFile::create(inputPeer(*chat), sending->randomId, *payload,
                                                                   encryptedFile));
}

void FileSecretSenderItem::cancel() {
    auto upload = uploader();
    auto sending = message();
    // Only the MP4 this sender's compression made, never the picked file.
    if (uploadType() == UploadOperation::kVideo && sending &&
        filePath() == exportPath(static_cast<uint64_t>(sending->randomId), "mp4")) {
        std::error_code ignored;
        std::filesystem::remove(filePath(), ignored);
    }
    if (upload) upload->cancel();
    SenderItem::cancel();
}

}  // namespace lumoro
