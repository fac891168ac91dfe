#pragma once
// The sender of a photo: the picture kept at least 100 by 100 when a side is
// below 50, a 0.1 JPEG thumbnail fitted between 40 and 250 (a wide strip
// taken from the middle), the picture written as 0.83 JPEG under the media's
// file path.

#include "chat/engine/SenderItem.h"
#include "chat/engine/UploadOperation.h"
#include "platform/ui/Image.h"

namespace lumoro {

class ImageSenderItem : public SenderItem {
public:
    // Null for a picture without pixels (logged).
    static std::shared_ptr<ImageSenderItem> initWithImage(const plat::ImagePtr& image,
                                                          std::shared_ptr<TL_conversation> dialog);

    plat::ImagePtr image() const;
    std::shared_ptr<UploadOperation> uploadOperation() const;

    // Uploads the picture (type 0, "photo.jpeg"); on completion builds
    // TLAPI_messages_sendMedia (or sendBroadcast) and drops it.
    void performRequest() override;
    // Cancels the upload first.
    void cancel() override;

private:
    mutable std::mutex imageMutex_;
    plat::ImagePtr image_;
    std::shared_ptr<UploadOperation> uploadOperation_;
};

}  // namespace lumoro
