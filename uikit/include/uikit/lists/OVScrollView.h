#pragma once
// The kit's scroll view: overlay scrollers always, scrollers that stay
// hidden when asked, an animated scroll to a point that retargets while it
// runs, a scroll to the end (the vertical offset 0), and the paging tests
// list screens ask on every scroll.
#include <functional>
#include <memory>

#include "platform/ui/FrameAnimation.h"
#include "platform/ui/ScrollView.h"

namespace lumoro {

class OVScrollView;

// The timing curve of the animated scroll: the cubic ease-in-out over
// change c from b, shifted by -1, in single precision.
float ovScrollEase(float t, float b, float c);

class OVScrollAnimation : public plat::FrameAnimation {
public:
    explicit OVScrollAnimation(OVScrollView* scrollView) : scrollView_(scrollView) {}
    void startAnimation() override;
    void setCurrentProgress(float progress) override;
    void stopAnimationWithScrollToTarget(bool jump);

    OVScrollView* scrollView() const { return scrollView_; }
    plat::Point originPoint() const { return origin_; }
    void setOriginPoint(plat::Point p) { origin_ = p; }
    plat::Point targetPoint() const { return target_; }
    void setTargetPoint(plat::Point p) { target_ = p; }
    plat::Point progressPoint() const { return progress_; }

private:
    OVScrollView* scrollView_;
    plat::Point origin_, target_, progress_;
};

class OVScrollViewDelegate {
public:
    virtual ~OVScrollViewDelegate() = default;
    virtual void scrollDidChangeFrameSize(plat::Size size) {}
};

// What a table inside the scroll view hears when a scroll starts and ends.
class OVScrollObserver {
public:
    virtual ~OVScrollObserver() = default;
    virtual void scrollDidStart() {}
    virtual void scrollDidEnd() {}
};

class OVScrollView : public plat::ScrollView {
public:
    explicit OVScrollView(plat::Rect frame = {});
    ~OVScrollView() override;
    static std::shared_ptr<OVScrollView> make(plat::Rect frame = {});

    void setScrollerStyle(plat::ScrollerStyle) override { plat::ScrollView::setScrollerStyle(plat::ScrollerStyle::Overlay); }
    void setIsHideVerticalScroller(bool hide);
    void setIsHideHorizontalScroller(bool hide);
    bool isHideVerticalScroller() const { return hideVertical_; }
    bool isHideHorizontalScroller() const { return hideHorizontal_; }
    void tile() override;
    void setFrame(const plat::Rect& frame) override;
    void viewWillStartLiveResize() override;

    plat::Point documentOffset() const;
    plat::Size documentSize() const;
    bool isScrollEndOfDocument() const;
    bool isNeedUpdateTop();
    bool isNeedUpdateBottom();
    bool isNeedUpdateRight();
    void dropScrollData();

    void scrollToPoint(plat::Point point, bool animated);
    void scrollToEndWithAnimation(bool animated);
    bool isAnimating() const { return animation_->isAnimating(); }
    OVScrollAnimation& scrollAnimation() { return *animation_; }
    void contentViewBoundsDidChange();
    void setIsScrollRightNow(bool value);

    bool disableScrolling = false;
    bool isScrollToEnd() const { return scrollToEnd_; }
    bool isScrollRightNow() const { return scrollRightNow_; }
    float lastScrollTop() const { return lastTop_; }
    float lastScrollBottom() const { return lastBottom_; }
    float lastScrollRight() const { return lastRight_; }
    float lastWidth() const { return lastWidth_; }
    plat::Point startLiveOffset() const { return startLiveOffset_; }
    plat::Size startLiveSize() const { return startLiveSize_; }

    void setDelegate(OVScrollViewDelegate* d) { delegate_ = d; }
    void setScrollObserver(OVScrollObserver* o) { observer_ = o; }
    void setDrawBlock(std::function<void()> block) { drawBlock_ = std::move(block); }
    void drawRect(const plat::Rect& dirty) override;

private:
    std::unique_ptr<OVScrollAnimation> animation_;
    bool hideVertical_ = false, hideHorizontal_ = false;
    bool scrollToEnd_ = false, scrollRightNow_ = false;
    float lastTop_ = 0, lastBottom_ = 0, lastRight_ = 0, lastWidth_ = 0;
    double boundsOffsetY_ = 0;  // the content view's offset at its last bounds change
    plat::Point startLiveOffset_;
    plat::Size startLiveSize_;
    OVScrollViewDelegate* delegate_ = nullptr;
    OVScrollObserver* observer_ = nullptr;
    std::function<void()> drawBlock_;
};

}  // namespace lumoro
