/*
 * Shows a GIF message as a still picture with a button that either downloads the file or plays it.
 * Each new item drops the running player, restores the still and sets the button from the item's
 * state. A click on a missing file starts the download and remembers to play it; doAfterDownload()
 * then does so if the cell is in sight. While a player exists its frames replace the still, and
 * animationDidStop() puts the still back.
 */
#include "chat/ui/messagecells/MessageTableCellGifView.h"

#include <cmath>
#include <filesystem>
#include <map>

#include "chat/ui/messagecells/MediaCellState.h"
#include "foundation/images/BundleImage.h"
#include "media/images/SVImageView.h"
#include "platform/core/Log.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/images/SVModernAnimatedImagePlayer.h"

namespace lumoro {

namespace {

// The play button's two pictures, loaded once for every GIF cell.
plat::ImagePtr gifButtonImage(const std::string& name) {
    // The static map is filled on the first call and never changes afterwards. Names other than
    // these two give null, and the callers then leave the button's picture alone.
    static const std::map<std::string, plat::ImagePtr> images = [] {
        std::map<std::string, plat::ImagePtr> loaded;
        for (const char* each : {"GIFPlay", "Download"}) loaded[each] = imageNamed(each);
        return loaded;
    }();
    const auto found = images.find(name);
    return found == images.end() ? nullptr : found->second;
}

// An inner size of 40 by 40 in an outer one of 200 by 100 gives the point (80, 30).
plat::Point centredIn(plat::Size outer, plat::Size inner) {
    return {std::round((outer.width - inner.width) / 2), std::round((outer.height - inner.height) / 2)};
}

}  // namespace

MessageTableCellGifView::MessageTableCellGifView(plat::Rect frame) : MessageTableCellContainerView(frame) {
    imageView_ = SVImageView::make();
    imageView_->setRoundSize(4);
    imageView_->setBlurRadius(60);
    imageView_->setCornerRadius(4.0);
    addSubview(imageView_);
    const auto play = gifButtonImage("GIFPlay");
    playButton_ = OVView::make<OVImageButton>(plat::Rect{{0, 0}, play ? play->size() : plat::Size{40, 40}});
    if (play) playButton_->setBackgroundImage(play, OVImageButton::State::Normal);
    using namespace plat::Autoresizing;
    playButton_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    imageView_->addSubview(playButton_);
    // The cell owns both views, so their handlers never outlive it.
    imageView_->setTapBlock([this] { click(); });
    playButton_->addClickHandler([this](OVImageButton&) { click(); });
}

MessageTableCellGifView::~MessageTableCellGifView() {
    if (animatedPlayer_) animatedPlayer_->stop();
}

std::shared_ptr<MessageTableItemGif> MessageTableCellGifView::gifItem() const {
    return std::dynamic_pointer_cast<MessageTableItemGif>(item());
}

// The wish to play and the player belong to the previous item, so both go before the new one is
// shown. The player must be gone before updateCellState(), since the button's fade asks whether a
// GIF is playing.
void MessageTableCellGifView::setItem(const MessageTableItemPtr& item) {
    MessageTableCellContainerView::setItem(item);
    needOpenAfterDownload_ = false;
    if (animatedPlayer_) animatedPlayer_->stop();
    animatedPlayer_.reset();
    auto gif = gifItem();
    if (!gif) return;
    imageView_->setFrame({contentRect().origin, gif->blockSize()});
    playButton_->setFrameOrigin(centredIn(gif->blockSize(), playButton_->frame().size));
    showStill();
    updateCellState();
}

// The cached thumbnail wins over the image object; with neither, the view is cleared so that no
// earlier picture or frame stays.
void MessageTableCellGifView::showStill() {
    auto gif = gifItem();
    if (!gif) return;
    if (gif->cachedThumb()) imageView_->setImage(gif->cachedThumb());
    else if (gif->imageObject()) imageView_->setObject(gif->imageObject());
    else imageView_->setImage(nullptr);
}

void MessageTableCellGifView::updateCellState() {
    if (auto gif = gifItem()) setCellState(media_cell::stateOf(*gif, gif->isset()));
}

void MessageTableCellGifView::click() {
    auto gif = gifItem();
    if (!gif) return;
    if (gif->isset()) {
        playAnimation();
        return;
    }
    if (!gif->canDownload()) return;
    // Set before the download starts, so that doAfterDownload() finds it however soon the download
    // ends.
    needOpenAfterDownload_ = true;
    gif->startDownload(DownloadItem::Kind::Document, true);
    updateCellState();
}

// Works as a switch: when a player exists, even a paused one, the call stops it and returns to the
// still. A new player is made only from a file that is present.
void MessageTableCellGifView::playAnimation() {
    auto gif = gifItem();
    if (!gif || !gif->isset()) return;
    if (animatedPlayer_) {
        animationDidStop();
        return;
    }
    const auto file = gif->path();
    if (!file) return;
    animatedPlayer_ = SVModernAnimatedImagePlayer::initWithSize(imageView_->frame().size, *file);
    framesShown_ = 0;
    // The frame handler is held by the player, which the cell owns; a strong reference here would
    // let the two keep each other alive.
    std::weak_ptr<View> weak = shared_from_this();
    animatedPlayer_->setFrameReady([weak](const plat::ImagePtr& frame) {
        auto self = std::static_pointer_cast<MessageTableCellGifView>(weak.lock());
        if (!self || !frame) return;
        ++self->framesShown_;
        self->imageView_->setImage(frame);
    });
    animatedPlayer_->play();
    playButton_->setHidden(true);
}

void MessageTableCellGifView::animationDidStop() {
    if (animatedPlayer_) animatedPlayer_->stop();
    animatedPlayer_.reset();
    showStill();
    playButton_->setHidden(false);
}

// A paused player is not playing and so goes to playAnimation(), which finds it and stops it.
// Continuing from a pause is the job of resumeAnimation().
void MessageTableCellGifView::open() {
    if (animatedPlayer_ && animatedPlayer_->isPlaying()) animationDidStop();
    else playAnimation();
}

void MessageTableCellGifView::pauseAnimation() {
    if (animatedPlayer_) animatedPlayer_->pause();
}

void MessageTableCellGifView::resumeAnimation() {
    if (animatedPlayer_) animatedPlayer_->play();
}

void MessageTableCellGifView::doAfterDownload() {
    updateCellState();
    // A GIF whose download ends while its cell is out of sight does not start.
    const bool inSight = window() && superview() && !isHiddenOrHasHiddenAncestor() && frame().width() > 0 &&
                         frame().height() > 0;
    if (inSight && needOpenAfterDownload_) open();
}

// Sending and Downloading change only the opacity, so the button keeps its last picture while it
// fades out: Absent shows "Download" at 1, and Downloading then takes that same picture to 0. An
// unlisted state keeps the picture at full opacity.
void MessageTableCellGifView::setCellState(int32_t state) {
    cellState_ = state;
    double alpha = 1;
    switch (state) {
        case Present: playButtonImage_ = "GIFPlay"; break;
        case Absent: playButtonImage_ = "Download"; break;
        case Sending:
        case Downloading: alpha = 0; break;
        default: break;
    }
    if (auto image = gifButtonImage(playButtonImage_)) playButton_->setBackgroundImage(image, OVImageButton::State::Normal);
    fadeButton(alpha);
}

void MessageTableCellGifView::fadeButton(double alpha) {
    // The button fades to its opacity, then hides when it is gone or the GIF plays.
    media_cell::fadeButton(shared_from_this(), *playButton_, alpha, fades_, [this] {
        return animatedPlayer_ && animatedPlayer_->isPlaying();
    });
}

void MessageTableCellGifView::drawContent(const plat::Rect&) {}

}  // namespace lumoro
