#pragma once
// A video message of the schema path: its preview (the thumbnail, longer
// side 250, each side first raised to 90), and the white label of its
// duration and size that the video cell draws over the preview.

#include <optional>
#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/Image.h"
#include "uikit/images/SVImageObject.h"

namespace lumoro {

class MessageTableItemVideo : public MessageTableItem {
public:
    static constexpr int32_t kGroupFlag = 2;
    static constexpr int32_t kPrivateFlag = 4;

    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    static plat::Size previewSizeForThumb(int32_t width, int32_t height);
    void rebuildTimeString();

    std::optional<std::string> filePath() const;
    bool isset() const override;
    bool canDownload() const override;
    bool needUploader() const override { return true; }

    const plat::AttributedString& videoTimeAttributedString() const { return videoTime_; }
    plat::Size videoTimeSize() const { return videoTimeSize_; }
    const plat::ImagePtr& cachePhoto() const { return cachePhoto_; }
    const std::shared_ptr<SVImageObject>& imageObject() const { return imageObject_; }

private:
    std::shared_ptr<SVVideo> video() const;

    plat::AttributedString videoTime_;
    plat::Size videoTimeSize_;
    plat::ImagePtr cachePhoto_;
    std::shared_ptr<SVImageObject> imageObject_;
};

}  // namespace lumoro
