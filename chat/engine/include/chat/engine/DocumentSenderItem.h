#pragma once
// The sender of a file sent as a document: the message carries the file's
// name, type and size and, when the file has a preview, a thumbnail of at
// most 90 on its longer side (type "x"; the empty size otherwise). The
// request step copies the file under the exports folder, uploads it and its
// thumbnail and builds the media request, which is dropped.

#include "chat/engine/SenderItem.h"
#include "chat/engine/UploadOperation.h"
#include "platform/ui/Image.h"

namespace lumoro {

class DocumentSenderItem : public SenderItem {
public:
    static constexpr int32_t kThumbnailSide = 90;

    // The sender with its message built (not saved); the thumbnail goes to
    // the image cache.
    static std::shared_ptr<DocumentSenderItem> initWithPath(const std::string& path,
                                                            std::shared_ptr<TL_conversation> dialog);

    std::string mimeType() const;
    plat::ImagePtr thumbImage() const;

    // A copy that fails leaves the path alone and fails the sender (32).
    void performRequest() override;
    // Once both uploads are done: the input media and its request (dropped).
    void sendMessage();
    void cancel() override;

private:
    void fileUploaded(std::shared_ptr<TLObject> file);
    void thumbUploaded(std::shared_ptr<TLObject> file);

    mutable std::mutex documentMutex_;
    std::string mimeType_;
    plat::ImagePtr thumbImage_;
    std::shared_ptr<UploadOperation> uploader_, uploaderThumb_;
    bool isThumbUploaded_ = false, isFileUploaded_ = false;
    std::shared_ptr<TLObject> inputFile_, thumbFile_;
    std::string uploadedName_;
};

}  // namespace lumoro
