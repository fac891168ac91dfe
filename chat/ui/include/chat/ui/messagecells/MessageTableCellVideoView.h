#pragma once
// The cell of a video message: the rounded preview at the item's block size
// with the play button centred on it and the duration and size label in its
// corner. A tap on the preview or a press on the button opens the video in
// the media viewer when its file is there, and downloads it otherwise (when
// it can be downloaded). The button fades out over 0.1 s while the video is
// sent or downloaded and shows "Download" while the file is absent.

#include <memory>
#include <string>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemVideo.h"

namespace lumoro {

class OVImageButton;
class SVImageView;
class VideoTimeView;

class MessageTableCellVideoView : public MessageTableCellContainerView {
public:

    explicit MessageTableCellVideoView(plat::Rect frame = {});
    void initialize() override;

    void setItem(const MessageTableItemPtr& item) override;
    std::shared_ptr<MessageTableItemVideo> videoItem() const;
    void setCellState(int32_t state);
    int32_t cellState() const { return cellState_; }
    void updateCellState();
    void updateVideoTimeView();
    void onStateChanged(SenderItem& sender) override;
    // The tap and the button's press.
    void action();
    void open();

    const std::shared_ptr<SVImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<OVImageButton>& playButton() const { return playButton_; }
    const std::shared_ptr<VideoTimeView>& videoTimeView() const { return videoTimeView_; }
    const std::string& playButtonImage() const { return playButtonImage_; }

protected:
    void drawContent(const plat::Rect& rect) override;

private:
    void fadeButton(double alpha);

    std::shared_ptr<SVImageView> imageView_;
    std::shared_ptr<OVImageButton> playButton_;
    std::shared_ptr<VideoTimeView> videoTimeView_;
    std::string playButtonImage_ = "VideoPlay";
    int32_t cellState_ = 0;
    uint64_t fades_ = 0;
};

}  // namespace lumoro
