/*
 * Shows an image in a dedicated sublayer and, when that image is animated, plays its frames there.
 * Drawing starts playback; from then on imageAnimationTimerFired shows a frame and books the next
 * call through a one-shot timer or, while the view is clipped away or hidden, through a delayed
 * retry. Playback ends when the window is no longer visible or another image is set. Each pending
 * callback carries the playback_ value it was booked under, and since starting and ending both
 * raise that counter, callbacks from an earlier run do nothing.
 */
#include "uikit/images/BTRImageView.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "uikit/images/BTRImage.h"

namespace lumoro {

namespace {

// Everything that could animate implicitly on the image layer is switched
// off, so frames, bounds and ordering change at once.
const std::map<std::string, bool>& noImplicitActions() {
    static const std::map<std::string, bool> actions{
        {"onOrderIn", false}, {"onOrderOut", false}, {"sublayers", false}, {"contents", false},
        {"bounds", false},    {"position", false},   {"opacity", false},
    };
    return actions;
}

}  // namespace

BTRImageView::BTRImageView(plat::Rect frame) : plat::View(frame) {
    // The backing layer must exist before commonInitialization adds a sublayer to it.
    setWantsLayer(true);
    commonInitialization();
}

std::shared_ptr<BTRImageView> BTRImageView::initWithImage(const plat::ImagePtr& image) {
    plat::Size size = image ? image->size() : plat::Size{};
    auto view = make(plat::Rect(0, 0, size.width, size.height));
    view->setImage(image);
    return view;
}

void BTRImageView::commonInitialization() {
    imageLayer_ = plat::ContentsLayer::make();
    imageLayer_->setActions(noImplicitActions());
    imageLayer_->setMasksToBounds(true);
    layer()->addSublayer(imageLayer_);
    setContentMode(0);
    layout();
}

std::optional<plat::ContentsGravity> BTRImageView::contentsGravityFromContentMode(int32_t mode) {
    using G = plat::ContentsGravity;
    static const G gravities[] = {G::Resize, G::ResizeAspect, G::ResizeAspectFill, G::Center,
                                  G::Top,    G::Bottom,       G::Left,             G::Right,
                                  G::TopLeft, G::TopRight,    G::BottomLeft,       G::BottomRight};
    // Modes index the table directly, so 3 gives Center and 11 BottomRight, while -1 or 12 gives
    // no gravity. Reordering the table changes what existing mode numbers mean.
    if (mode < 0 || mode >= int32_t(std::size(gravities))) return std::nullopt;
    return gravities[mode];
}

void BTRImageView::setContentMode(int32_t mode) {
    contentMode_ = mode;
    imageLayer_->setContentsGravity(contentsGravityFromContentMode(mode));
}

double BTRImageView::cornerRadius() const { return imageLayer_->cornerRadius(); }
void BTRImageView::setCornerRadius(double radius) { imageLayer_->setCornerRadius(radius); }

plat::Transform3D BTRImageView::transform() const {
    return imageLayer_ ? imageLayer_->transform() : plat::Transform3D::zero();
}
void BTRImageView::setTransform(const plat::Transform3D& transform) { imageLayer_->setTransform(transform); }

void BTRImageView::addAnimation(const plat::AnimationPtr& animation, const std::string& key) {
    imageLayer_->addAnimation(animation, key);
}
void BTRImageView::removeAnimationForKey(const std::string& key) { imageLayer_->removeAnimation(key); }

// The stretchable centre of an image with cap insets, as fractions of the
// image; an axis whose centre has no extent keeps its values in points.
static plat::Rect contentsCenterFromInsets(plat::Size size, plat::EdgeInsets insets) {
    double x = insets.left, y = insets.top;
    double w = size.width - insets.left - insets.right;
    double h = size.height - insets.top - insets.bottom;
    // With a width of 40 and insets of 10 on both sides, x becomes 0.25 and w 0.5. The test also
    // keeps a zero-sized image without insets from dividing by zero.
    if (w > 0) {
        x /= size.width;
        w /= size.width;
    }
    if (h > 0) {
        y /= size.height;
        h /= size.height;
    }
    return {x, y, w, h};
}

void BTRImageView::setImage(plat::ImagePtr image) {
    if (image == image_) return;
    // Stopping clears the layer's contents, so it has to come before the new image is set below.
    stopGifAnimation();
    image_ = std::move(image);
    if (auto resizable = std::dynamic_pointer_cast<BTRImage>(image_)) {
        imageLayer_->setContentsCenter(contentsCenterFromInsets(resizable->size(), resizable->capInsets()));
    } else {
        imageLayer_->setContentsCenter(plat::Rect(0, 0, 1, 1));
    }
    imageLayer_->setContents(image_);
    layout();
}

void BTRImageView::layout() {
    imageLayer_->setFrame(bounds());
}

void BTRImageView::setFrame(const plat::Rect& frame) {
    plat::View::setFrame(frame);
    layout();
}

void BTRImageView::viewWillDraw() {
    if (!isHidden()) startGifAnimation();
}

// Paints nothing itself; a draw request is just the cue to start playback, and startGifAnimation
// ignores it if a run is already going.
void BTRImageView::drawRect(const plat::Rect&) { viewWillDraw(); }

void BTRImageView::viewDidMoveToWindow() {
    if (auto* w = window()) {
        (void)w;
        layer()->setContentsScale(plat::mainScreenBackingScale());
        imageLayer_->setContentsScale(layer()->contentsScale());
    }
}

void BTRImageView::startGifAnimation() {
    auto animated = std::dynamic_pointer_cast<BTRImage>(image_);
    if (isAnimationRunning_ || !animated || !animated->isAnimated()) return;
    stopGifAnimation();
    // The flag must be set before the call below, which returns at once when it is false.
    isAnimationRunning_ = true;
    ++playback_;
    imageAnimationTimerFired(false);
}

void BTRImageView::endPlayback() {
    isAnimationRunning_ = false;
    // Raising the counter disarms a visibility retry already queued, for which no handle is kept,
    // unlike the timer.
    ++playback_;
    if (animatedTimer_) {
        animatedTimer_->invalidate();
        animatedTimer_.reset();
    }
}

void BTRImageView::stopGifAnimation() {
    endPlayback();
    imageLayer_->setContents(nullptr);
}

// The result is in this view's own coordinates: a view 100 wide with 40 of it inside a parent's
// bounds gives a width of 40.
plat::Rect BTRImageView::visibleRect() const {
    plat::Rect visible = bounds();
    for (const plat::View* parent = superview(); parent; parent = parent->superview()) {
        visible = visible.intersection(convertRect(parent->bounds(), parent));
        if (visible.isEmpty()) return {};
    }
    return visible;
}

bool BTRImageView::isVisibleForAnimation() const {
    return visibleRect().width() != 0 && superview() && superview()->superview() && !isHidden();
}

bool BTRImageView::isOnScreen() const {
    auto* w = window();
    return w && w->isVisible();
}

void BTRImageView::scheduleVisibilityRetry() {
    ++visibilityRetries_;
    // Only a weak reference is captured, so a waiting retry doesn't keep the view alive.
    std::weak_ptr<plat::View> weakSelf = weak_from_this();
    uint64_t run = playback_;
    plat::dispatchMainAfter(kVisibilityRetryInterval, [weakSelf, run] {
        auto self = std::static_pointer_cast<BTRImageView>(weakSelf.lock());
        if (self && self->playback_ == run) self->imageAnimationTimerFired(false);
    });
}

void BTRImageView::scheduleFrameTimer(double interval) {
    std::weak_ptr<plat::View> weakSelf = weak_from_this();
    uint64_t run = playback_;
    animatedTimer_ = plat::Timer::scheduled(interval, false, [weakSelf, run](plat::Timer&) {
        auto self = std::static_pointer_cast<BTRImageView>(weakSelf.lock());
        if (self && self->playback_ == run) self->imageAnimationTimerFired(true);
    });
}

void BTRImageView::showStillImage() {
    endPlayback();
    imageLayer_->setContents(image_);
}

void BTRImageView::imageAnimationTimerFired(bool fromTimer) {
    if (!isAnimationRunning_) return;
    if (animatedTimer_) {
        animatedTimer_->invalidate();
        animatedTimer_.reset();
    }
    if (!isOnScreen()) {
        // Not shown any more: stop looking until the view draws again.
        endPlayback();
        return;
    }
    if (!isVisibleForAnimation()) {
        scheduleVisibilityRetry();
        return;
    }
    auto animated = std::dynamic_pointer_cast<BTRImage>(image_);
    if (!animated || animated->totalImageFrames() == 0) return showStillImage();
    // The first call and the retries pass false, so playback goes on at the frame where it was,
    // not one later.
    if (fromTimer) ++currentFrame_;
    // Wraps to the start: with 3 frames, 2 is followed by 3, which becomes 0. It also catches an
    // index left over from a longer image, and the zero check above keeps the subtraction from
    // going below zero.
    if (currentFrame_ > animated->totalImageFrames() - 1) currentFrame_ = 0;
    auto frame = animated->frameAtIndex(currentFrame_);
    if (!frame) {
        // The file turned out damaged: what is left is the still picture.
        animated->generateAnimation();
        return showStillImage();
    }
    imageLayer_->setContents(frame->image);
    scheduleFrameTimer(frame->duration);
}

}  // namespace lumoro
