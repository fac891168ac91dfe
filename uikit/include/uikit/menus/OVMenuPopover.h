#pragma once
// The kit's own menu popover: the view of a screen in two borderless child
// windows of the positioning view's window, a white box with rounded
// corners and a grey outline, and a faint copy of the box behind it. It
// fades in and out, takes the side of the rectangle on which it fits, and
// closes itself on clicks outside it (not on the view that opened it), on
// Escape while its window is key, when the application stops being active,
// and, with a hover view, shortly after the mouse has left both.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/ActivationCenter.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "uikit/menus/OVMenuPopoverBackgroundView.h"

namespace plat {
class Timer;
}

namespace lumoro {

class OVLayerControl;
class OVMenuPopoverClippingView;
class OVMenuPopoverWindow;
class OVViewController;

class OVMenuPopover : public std::enable_shared_from_this<OVMenuPopover> {
public:
    using Block = std::function<void(OVMenuPopover&)>;

    static constexpr double kDefaultFadeDuration = 0.1;
    static constexpr double kHoverExitDelay = 0.4;
    static constexpr double kShadowAlphaStill = 0.3;
    static constexpr double kShadowAlphaShown = 0.2;

    // The content is the kit menu of `menu`.
    static std::shared_ptr<OVMenuPopover> make(const plat::MenuPtr& menu);
    ~OVMenuPopover();
    OVMenuPopover(const OVMenuPopover&) = delete;
    OVMenuPopover& operator=(const OVMenuPopover&) = delete;

    const std::shared_ptr<OVViewController>& contentViewController() const { return contentViewController_; }
    void setContentViewController(std::shared_ptr<OVViewController> controller);
    const OVMenuPopoverBackgroundViewClass& backgroundViewClass() const { return backgroundViewClass_; }
    void setBackgroundViewClass(OVMenuPopoverBackgroundViewClass cls) { backgroundViewClass_ = std::move(cls); }
    plat::PopoverBehavior behavior() const { return behavior_; }
    void setBehavior(plat::PopoverBehavior behavior) { behavior_ = behavior; }
    bool animates() const { return animates_; }
    void setAnimates(bool animates) { animates_ = animates; }
    double fadeDuration() const { return fadeDuration_; }
    void setFadeDuration(double seconds) { fadeDuration_ = seconds; }
    // Zero: the content view's own size.
    plat::Size contentSize() const { return contentSize_; }
    void setContentSize(plat::Size size) { contentSize_ = size; }
    bool canBecomeKey() const { return canBecomeKey_; }
    void setCanBecomeKey(bool flag) { canBecomeKey_ = flag; }

    Block willShowBlock, didShowBlock, willCloseBlock, didCloseBlock;

    // Shows the popover against `rect` of `view` (the view's bounds when
    // `rect` is zero) on the side `edge` if it fits, or moves it when shown.
    void showRelativeToRect(plat::Rect rect, plat::View& view, plat::RectEdge edge);
    void close();
    void performClose() { close(); }
    bool isShown() const;
    bool isMouseInPopover() const;

    // The control's mouse-exit starts the hover-exit check; the popover never opens on hover.
    void setHoverView(std::shared_ptr<OVLayerControl> control);
    const std::shared_ptr<OVLayerControl>& hoverView() const { return hoverView_; }
    void hoverViewExit(OVLayerControl& sender);

    void removeEventMonitors();
    void appResignedActive();
    void parentWindowResignedKeyNotice();

    // The close check the monitors run for every watched event.
    void closeCheck(const plat::Event& event);

    const std::shared_ptr<OVMenuPopoverBackgroundView>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<OVMenuPopoverWindow>& popoverWindow() const { return popoverWindow_; }
    const std::shared_ptr<OVMenuPopoverWindow>& shadowWindow() const { return shadowWindow_; }
    plat::View* positioningView() const { return positioningView_.lock().get(); }
    const std::vector<plat::EventMonitor::Token>& transientEventMonitors() const { return transientEventMonitors_; }
    plat::Size originalViewSize() const { return originalViewSize_; }
    bool parentWindowResignedKey() const { return parentWindowResignedKey_; }

    // The geometry: the popover's frame of `size` against `anchor` (screen
    // points, y up) on `edge`; the edge tried after `current`; the edge and
    // frame chosen for a content size and a preferred edge within `visible`.
    static plat::Rect frameForEdge(plat::RectEdge edge, plat::Rect anchor, plat::Size size);
    static plat::RectEdge nextEdge(plat::RectEdge current, plat::RectEdge preferred);
    static std::pair<plat::RectEdge, plat::Rect> chooseEdge(
        plat::Rect anchor, plat::Size contentSize, plat::RectEdge preferred, plat::Rect visible,
        const OVMenuPopoverBackgroundViewClass& cls = OVMenuPopoverBackgroundView::classOf<>());

private:
    OVMenuPopover() = default;
    plat::View* contentView() const;
    void installMonitors(plat::Window& parent);
    void closeWindowsNow();
    void buildWindows(plat::Rect frame, plat::RectEdge edge, plat::Rect anchor, plat::Size content);
    void fade(double popoverAlpha, double shadowAlpha, std::function<void()> done);
    void finishFade();

    std::shared_ptr<OVViewController> contentViewController_;
    OVMenuPopoverBackgroundViewClass backgroundViewClass_ = OVMenuPopoverBackgroundView::classOf<>();
    plat::PopoverBehavior behavior_ = plat::PopoverBehavior::Transient;
    bool animates_ = true;
    double fadeDuration_ = kDefaultFadeDuration;
    std::shared_ptr<OVLayerControl> hoverView_;
    std::shared_ptr<OVMenuPopoverBackgroundView> backgroundView_;
    plat::Size contentSize_;
    bool canBecomeKey_ = false;
    std::shared_ptr<OVMenuPopoverWindow> shadowWindow_;
    std::weak_ptr<plat::View> positioningView_;
    std::shared_ptr<OVMenuPopoverWindow> popoverWindow_;
    std::vector<plat::EventMonitor::Token> transientEventMonitors_;
    std::vector<plat::ActivationCenter::Token> observers_;
    plat::EventMonitor::Token escapeMonitor_ = 0;
    std::shared_ptr<plat::Timer> fadeTimer_;
    std::function<void()> fadeEnd_;
    plat::Size originalViewSize_;
    bool parentWindowResignedKey_ = false;
};

}  // namespace lumoro
