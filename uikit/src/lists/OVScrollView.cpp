#include "uikit/lists/OVScrollView.h"

#include <cmath>

#include "platform/ui/Window.h"

namespace lumoro {

float ovScrollEase(float t, float b, float c) {
    float s = 2.0f * t;
    if (s < 1.0f) return c / 2.0f * s * s * s + b - 1.0f;
    float u = s - 2.0f;
    return c / 2.0f * (u * u * u + 2.0f) + b - 1.0f;
}

void OVScrollAnimation::startAnimation() {
    origin_ = scrollView_->documentVisibleRect().origin;
    plat::FrameAnimation::startAnimation();
}

void OVScrollAnimation::setCurrentProgress(float p) {
    double x = ovScrollEase(p, 0, float(target_.x - origin_.x)) + origin_.x;
    double y = std::ceil(ovScrollEase(p, 0, float(target_.y - origin_.y)) + origin_.y);
    progress_ = {x, y};
    scrollView_->contentView()->scrollToPoint(progress_);
    scrollView_->displayIfNeeded();
}

void OVScrollAnimation::stopAnimationWithScrollToTarget(bool jump) {
    stopAnimation();
    if (!jump) return;
    scrollView_->contentView()->scrollToPoint(target_);
    scrollView_->displayIfNeeded();
}

OVScrollView::OVScrollView(plat::Rect frame)
    : plat::ScrollView(frame), animation_(std::make_unique<OVScrollAnimation>(this)) {
    plat::ScrollView::setScrollerStyle(plat::ScrollerStyle::Overlay);
    contentView()->addBoundsObserver([this] { contentViewBoundsDidChange(); });
}

OVScrollView::~OVScrollView() { animation_->stopAnimation(); }

std::shared_ptr<OVScrollView> OVScrollView::make(plat::Rect frame) { return std::make_shared<OVScrollView>(frame); }

void OVScrollView::setIsHideVerticalScroller(bool hide) {
    hideVertical_ = hide;
    verticalScroller().setHidden(hide || !hasVerticalScroller());
}

void OVScrollView::setIsHideHorizontalScroller(bool hide) {
    hideHorizontal_ = hide;
    horizontalScroller().setHidden(hide || !hasHorizontalScroller());
}

void OVScrollView::tile() {
    plat::ScrollView::tile();
    if (hideVertical_) verticalScroller().setHidden(true);
    if (hideHorizontal_) horizontalScroller().setHidden(true);
}

void OVScrollView::setFrame(const plat::Rect& frame) {
    bool resized = frame.size != this->frame().size;
    plat::ScrollView::setFrame(frame);
    if (!resized) return;
    if (lastWidth_ != float(bounds().width())) lastWidth_ = float(bounds().width());
    if (delegate_) delegate_->scrollDidChangeFrameSize(frame.size);
}

void OVScrollView::viewWillStartLiveResize() {
    startLiveOffset_ = documentOffset();
    startLiveSize_ = frame().size;
}

plat::Point OVScrollView::documentOffset() const { return contentView() ? contentView()->bounds().origin : plat::Point{}; }

plat::Size OVScrollView::documentSize() const {
    return contentView() ? contentView()->documentRect().size : plat::Size{};
}

bool OVScrollView::isScrollEndOfDocument() const { return scrollToEnd_ || documentOffset().y == 0; }

bool OVScrollView::isNeedUpdateTop() {
    double y = documentOffset().y;
    bool result = false;
    if (lastTop_ > std::trunc(y)) result = y <= 1500 || lastTop_ < 0;
    lastTop_ = float(y);
    return result;
}

bool OVScrollView::isNeedUpdateBottom() {
    double y = documentOffset().y;
    bool result = false;
    if (lastBottom_ < std::trunc(y)) result = documentSize().height - y < 1000;
    lastBottom_ = float(y < 0 ? 0 : y);
    return result;
}

bool OVScrollView::isNeedUpdateRight() {
    double x = documentOffset().x;
    double width = documentSize().width;
    bool result = false;
    if (lastRight_ > std::trunc(x)) result = x > width - 1500 || lastRight_ > width;
    lastRight_ = float(x);
    return result;
}

void OVScrollView::dropScrollData() { lastBottom_ = lastTop_ = lastRight_ = 0; }

void OVScrollView::scrollToPoint(plat::Point point, bool animated) {
    if (!animated) {
        contentView()->scrollRectToVisible({point, frame().size});
        return;
    }
    if (animation_->isAnimating()) {
        if (point.y > animation_->targetPoint().y) {
            animation_->setTargetPoint(point);
            return;
        }
        animation_->stopAnimationWithScrollToTarget(true);
    }
    animation_->setTargetPoint(point);
    animation_->startAnimation();
}

void OVScrollView::scrollToEndWithAnimation(bool animated) {
    if (animated && window()) {
        scrollToEnd_ = true;
        std::weak_ptr<plat::View> weak = weak_from_this();
        contentView()->scrollRectToVisible({{0, 0}, {1, 1}}, true, [weak, this] {
            if (weak.lock()) scrollToEnd_ = false;
        });
        return;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        contentView()->scrollToPoint({0, 0});
        if (documentOffset().y == 0) break;
    }
}

void OVScrollView::contentViewBoundsDidChange() {
    // A resize (a bar sliding in over the list) leaves the offset where it is
    // and must not stop a run; a scroll by someone else moves it and does.
    const double y = documentOffset().y;
    const bool moved = y != boundsOffsetY_;
    boundsOffsetY_ = y;
    if (moved && animation_->isAnimating() && y != contentView()->constrainScrollPoint(animation_->progressPoint()).y)
        animation_->stopAnimationWithScrollToTarget(false);
}

void OVScrollView::setIsScrollRightNow(bool value) {
    if (value == scrollRightNow_) return;
    scrollRightNow_ = value;
    if (!observer_) return;
    if (value)
        observer_->scrollDidStart();
    else
        observer_->scrollDidEnd();
}

void OVScrollView::drawRect(const plat::Rect& dirty) {
    plat::ScrollView::drawRect(dirty);
    if (drawBlock_) drawBlock_();
}

}  // namespace lumoro
