/*
 * Shows a video message as a rounded preview with a button in the middle and a time label in the
 * corner. Setting an item lays these out and derives the cell state from the item, and the state
 * picks the button's picture and whether it is visible. A tap on the preview and a press of the
 * button both end in action(), which opens a video that is present or starts its download. Changes
 * of the sender come in through onStateChanged() and refresh the label and the state.
 */
#include "chat/ui/messagecells/MessageTableCellVideoView.h"

#include <cmath>

#include "chat/engine/SenderItem.h"
#include "chat/ui/messagecells/MediaCellState.h"
#include "chat/ui/messagecells/MessageMediaViewer.h"
#include "chat/ui/messagecells/VideoTimeView.h"
#include "foundation/images/BundleImage.h"
#include "media/images/SVImageView.h"
#include "uikit/controls/OVImageButton.h"

namespace lumoro {

using namespace media_cell;

MessageTableCellVideoView::MessageTableCellVideoView(plat::Rect frame) : MessageTableCellContainerView(frame) {}

void MessageTableCellVideoView::initialize() {
    MessageTableCellContainerView::initialize();
    imageView_ = SVImageView::make({0, 0, 100, 100});
    imageView_->setRoundSize(4);
    imageView_->setBlurRadius(60);
    addSubview(imageView_);
    const auto play = imageNamed("VideoPlay");
    const plat::Size side = play ? play->size() : plat::Size{48, 48};
    playButton_ = OVView::make<OVImageButton>(plat::Rect{{0, 0}, side});
    if (play) playButton_->setBackgroundImage(play, OVImageButton::State::Normal);
    using namespace plat::Autoresizing;
    playButton_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    imageView_->addSubview(playButton_);
    videoTimeView_ = std::make_shared<VideoTimeView>(plat::Rect{10, 10, 0, 0});
    imageView_->addSubview(videoTimeView_);
    // The handlers are stored in subviews that this cell owns, so a strong pointer here would form
    // a cycle and keep the cell alive.
    std::weak_ptr<plat::View> weak = shared_from_this();
    auto act = [weak] {
        if (auto self = std::static_pointer_cast<MessageTableCellVideoView>(weak.lock())) self->action();
    };
    imageView_->setTapBlock(act);
    playButton_->addPressHandler([act](OVImageButton&) { act(); });
}

std::shared_ptr<MessageTableItemVideo> MessageTableCellVideoView::videoItem() const {
    return std::dynamic_pointer_cast<MessageTableItemVideo>(item());
}

void MessageTableCellVideoView::setItem(const MessageTableItemPtr& item) {
    // The container takes the item first, because videoItem() and the updates below read it back
    // through item().
    MessageTableCellContainerView::setItem(item);
    auto video = videoItem();
    if (!video) return;
    updateCellState();
    imageView_->setFrame({contentRect().origin, video->blockSize()});
    const plat::Size button = playButton_->frame().size, block = video->blockSize();
    // Centres the button on whole points: a 251 by 150 block with a 48 by 48 button gives 101.5
    // and 51, rounded to 102 and 51.
    playButton_->setFrameOrigin(
        {std::round((block.width - button.width) / 2), std::round((block.height - button.height) / 2)});
    if (video->imageObject()) imageView_->setObject(video->imageObject());
    else imageView_->setImage(video->cachePhoto());
    updateVideoTimeView();
}

void MessageTableCellVideoView::updateCellState() {
    if (auto video = videoItem()) setCellState(stateOf(*video, video->isset()));
}

void MessageTableCellVideoView::updateVideoTimeView() {
    auto video = videoItem();
    if (!video) return;
    videoTimeView_->setFrameSize(video->videoTimeSize());
    videoTimeView_->setString(video->videoTimeAttributedString());
}

void MessageTableCellVideoView::onStateChanged(SenderItem& sender) {
    MessageTableCellContainerView::onStateChanged(sender);
    auto video = videoItem();
    // Compared by address, so a sender that belongs to another message does not touch this cell.
    if (!video || video->messageSender().get() != &sender) return;
    video->rebuildTimeString();
    updateVideoTimeView();
    updateCellState();
}

void MessageTableCellVideoView::setCellState(int32_t state) {
    cellState_ = state;
    const double alpha = state == Sending || state == Downloading ? 0 : 1;
    // States other than Present and Absent keep the last picture name, so a button that fades out
    // for Sending or Downloading does not change its picture on the way.
    if (state == Present) playButtonImage_ = "VideoPlay";
    else if (state == Absent) playButtonImage_ = "Download";
    const auto image = imageNamed(playButtonImage_);
    if (image) playButton_->setBackgroundImage(image, OVImageButton::State::Normal);
    // Absent clears the hover picture; the other states use the same picture for hover as for
    // normal.
    playButton_->setBackgroundImage(state == Absent ? nullptr : image, OVImageButton::State::Hover);
    fadeButton(alpha);
}

void MessageTableCellVideoView::fadeButton(double alpha) {
    media_cell::fadeButton(shared_from_this(), *playButton_, alpha, fades_);
}

void MessageTableCellVideoView::action() {
    auto video = videoItem();
    if (!video) return;
    if (video->isset()) {
        open();
        return;
    }
    if (!video->canDownload()) return;
    // The true forces the start, so a tap downloads even when automatic download is off. The state
    // is read again afterwards so that the button follows the download.
    video->startDownload(DownloadItem::Kind::Video, true);
    updateCellState();
}

void MessageTableCellVideoView::open() {
    auto video = videoItem();
    if (!video || !video->isset()) return;
    if (const auto file = video->filePath()) MessageMediaViewer::open(video, *file);
}

void MessageTableCellVideoView::drawContent(const plat::Rect&) {}

}  // namespace lumoro
