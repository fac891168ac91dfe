#pragma once
// The sender of a photo, video, document or voice file in a secret chat.
// Its request step draws a fresh file key and vector, has the file
// uploaded in encrypted parts, then describes the file (with its key) in a
// decrypted message, encrypts that under the chat's shared key and builds
// TLAPI_messages_sendEncryptedFile, which is dropped. Nothing is uploaded
// unless the chat's key state is established.

#include "chat/engine/SecretSenderItem.h"
#include "chat/engine/UploadOperation.h"
#include "platform/ui/Image.h"

namespace lumoro {

class FileSecretSenderItem : public SecretSenderItem {
public:
    static constexpr size_t kFileKeySize = 32;

    // Neither builds a message: the sender chooser's senders carry theirs.
    static std::shared_ptr<FileSecretSenderItem> initWithPath(const std::string& path, int32_t uploadType,
                                                              std::shared_ptr<TL_conversation> dialog);
    static std::shared_ptr<FileSecretSenderItem> initWithImage(const plat::ImagePtr& image, int32_t uploadType,
                                                               std::shared_ptr<TL_conversation> dialog);

    int32_t uploadType() const;
    void setUploaderType(int32_t type);
    std::string mimeType() const;
    Bytes key() const;
    Bytes iv() const;
    std::shared_ptr<UploadOperation> uploader() const;

    // A failed copy fails the sender (32); a video compression that ends
    // after a cancel is ignored.
    void performRequest() override;
    void cancel() override;

private:
    void compressed(bool made, const std::string& output);
    void uploaded(const std::shared_ptr<TLObject>& file);
    std::shared_ptr<SVDecryptedMessageMedia> decryptedMedia(int32_t size) const;

    mutable std::mutex secretMutex_;
    int32_t uploadType_ = UploadOperation::kPhoto;
    std::string mimeType_;
    Bytes key_, iv_;
    std::shared_ptr<UploadOperation> uploader_;
};

}  // namespace lumoro
