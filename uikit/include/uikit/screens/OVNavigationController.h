#pragma once
// Shows one screen at a time below a navigation bar, keeps the screens that
// lead to it on a stack, and changes screens with a 0.3 s slide and fade.
// While an animated change runs the controller is locked.
#include <memory>
#include <vector>

#include "uikit/screens/OVNavigationBar.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class OVNavigationController : public OVViewController {
public:
    static constexpr int kAnimationPush = 0;
    static constexpr int kAnimationBack = 1;
    static constexpr int kAnimationNone = 2;
    static constexpr double kBarHeight = 50;
    static constexpr double kDuration = 0.3;

    using OVViewController::OVViewController;
    void initialize() override;
    void loadView() override;

    void pushViewController(const OVViewControllerPtr& controller, bool animated);
    void goBackWithAnimation(bool animated);
    void clear() { stack_.clear(); }
    // Makes `root` the stack's only screen without bringing it into view:
    // the next push slides from what is on screen now, and going back from
    // that push shows `root`.
    void resetStackTo(const OVViewControllerPtr& root);
    bool isLocked() const { return locked_; }
    void setCurrentViewController(const OVViewControllerPtr& controller, bool animated);

    int animationStyle() const { return animationStyle_; }
    void setAnimationStyle(int style) { animationStyle_ = style; }
    const OVViewControllerPtr& currentController() const { return current_; }
    const std::vector<OVViewControllerPtr>& viewControllerStack() const { return stack_; }
    const std::shared_ptr<OVNavigationBar>& nagivationBarView() const { return bar_; }
    const std::shared_ptr<plat::View>& containerView() const { return container_; }

private:
    void endSearchEditing(const OVViewControllerPtr& outgoing);
    void focusIncoming(const OVViewControllerPtr& incoming);
    class SlideDelegate;
    void finishTransition(const OVViewControllerPtr& from, const OVViewControllerPtr& to);

    std::vector<OVViewControllerPtr> stack_;
    OVViewControllerPtr current_;
    std::shared_ptr<OVNavigationBar> bar_;
    std::shared_ptr<plat::View> container_;
    int animationStyle_ = kAnimationPush;
    bool locked_ = false;
};

}  // namespace lumoro
