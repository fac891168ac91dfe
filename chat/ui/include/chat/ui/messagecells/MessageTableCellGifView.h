#pragma once
// The cell of a GIF message: the GIF's picture in a rounded image view with
// a play button over it. A click on a GIF that is on disk starts it (the
// animated-image player hands the view one frame after another) or stops it
// (the thumbnail again); a click on one that is not downloads it and plays
// it once the download completes, if the cell is still in sight. While the
// list scrolls the screen pauses every playing GIF on its frame and resumes
// it from there afterwards.

#include <memory>
#include <string>

#include "chat/ui/messagecells/MediaCellState.h"
#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemGif.h"

namespace lumoro {

class OVImageButton;
class SVImageView;
class SVModernAnimatedImagePlayer;

class MessageTableCellGifView : public MessageTableCellContainerView {
public:
    enum CellState : int32_t { Present = 2, Sending = 4, Cancelled = 8, Downloading = 16, Absent = 32 };
    static constexpr double kButtonFadeSeconds = media_cell::kButtonFadeSeconds;

    explicit MessageTableCellGifView(plat::Rect frame = {});
    ~MessageTableCellGifView() override;

    void setItem(const MessageTableItemPtr& item) override;
    std::shared_ptr<MessageTableItemGif> gifItem() const;

    // The image view's tap and the play button's click.
    void click();
    void playAnimation();
    // Stops playback and shows the still picture again.
    void animationDidStop();
    void open();
    void pauseAnimation();
    void resumeAnimation();
    // Told by the download road once the item's file has arrived.
    void doAfterDownload();

    void setCellState(int32_t state);
    int32_t cellState() const { return cellState_; }
    // The state from the item: present when its file is, downloading while
    // its download runs or is paused, cancelled after a cancel, else absent.
    void updateCellState();

    const std::shared_ptr<SVImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<OVImageButton>& playButton() const { return playButton_; }
    const std::shared_ptr<SVModernAnimatedImagePlayer>& animatedPlayer() const { return animatedPlayer_; }
    bool needOpenAfterDownload() const { return needOpenAfterDownload_; }
    // The name of the play button's picture now ("GIFPlay" or "Download").
    const std::string& playButtonImage() const { return playButtonImage_; }
    // Frames the player handed to the view since the last start.
    uint64_t framesShown() const { return framesShown_; }

protected:
    void drawContent(const plat::Rect& rect) override;

private:
    void showStill();
    void fadeButton(double alpha);

    std::shared_ptr<SVImageView> imageView_;
    std::shared_ptr<OVImageButton> playButton_;
    std::shared_ptr<SVModernAnimatedImagePlayer> animatedPlayer_;
    std::string playButtonImage_ = "GIFPlay";
    bool needOpenAfterDownload_ = false;
    int32_t cellState_ = Present;
    uint64_t fades_ = 0;
    uint64_t framesShown_ = 0;
};

}  // namespace lumoro
