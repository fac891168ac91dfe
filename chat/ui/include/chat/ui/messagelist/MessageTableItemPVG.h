#pragma once
// A photo or video message of the schema path, kept by its chosen picture:
// the cached small image, the picture's location and byte size, and its
// block and view sizes. A photo takes its second size (the only one when it
// has one) fitted into 40...250 points; a video twice its thumbnail. No list
// of this system makes these items: the conversation screen lists photos
// and videos with their own items.

#include <memory>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/Image.h"

namespace lumoro {

class MessageTableItemPVG : public MessageTableItem {
public:
    static constexpr double kMinimumSide = 40;
    static constexpr double kMaximumSide = 250;
    static constexpr double kMinimumViewWidth = 50;
    static constexpr double kMinimumViewHeight = 30;
    static constexpr double kViewHeightAllowance = 10;

    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    void generatePhoto(const std::shared_ptr<TL_localMessage>& message);
    void generateVideo(const std::shared_ptr<TL_localMessage>& message);

    int32_t fileSize() const { return fileSize_; }
    void setFileSize(int32_t size) { fileSize_ = size; }
    const std::shared_ptr<SVFileLocation>& fileLocation() const { return fileLocation_; }
    void setFileLocation(std::shared_ptr<SVFileLocation> location) { fileLocation_ = std::move(location); }
    const plat::ImagePtr& cacheImage() const { return cacheImage_; }
    void setCacheImage(plat::ImagePtr image) { cacheImage_ = std::move(image); }

private:
    void takeCachedImage(const std::shared_ptr<SVPhotoSize>& size);
    void setSizes(plat::Size block);

    int32_t fileSize_ = 0;
    std::shared_ptr<SVFileLocation> fileLocation_;
    plat::ImagePtr cacheImage_;
};

}  // namespace lumoro
