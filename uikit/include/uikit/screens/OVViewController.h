#pragma once
// The base of every screen: made with a frame, its root view an OVView of
// that frame made on first use; it carries the three views the navigation
// bar shows while it is current, and a modal progress overlay.
#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/Responder.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVNavigationController;
class OVPopover;
class OVProgressModalView;

// What a tab controller refreshes before it shows a screen of that kind.
enum class OVScreenKind { Other, CallList, DialogList, Contacts };

class OVViewController : public plat::Responder, public std::enable_shared_from_this<OVViewController> {
public:
    explicit OVViewController(plat::Rect frame = {}) : frameInit_(frame) {}
    ~OVViewController() override;
    OVViewController(const OVViewController&) = delete;
    OVViewController& operator=(const OVViewController&) = delete;

    template <typename T = OVViewController, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto controller = std::make_shared<T>(std::forward<Args>(args)...);
        controller->initialize();
        return controller;
    }
    virtual void initialize() {}

    plat::Rect frameInit() const { return frameInit_; }
    // The root view, loaded on first use.
    const std::shared_ptr<OVView>& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<OVView> view) { view_ = std::move(view); }
    virtual void loadView();
    void setHidden(bool hidden);

    const std::shared_ptr<OVView>& leftNavigationBarView() const { return left_; }
    const std::shared_ptr<OVView>& centerNavigationBarView() const { return center_; }
    const std::shared_ptr<OVView>& rightNavigationBarView() const { return right_; }
    void setLeftNavigationBarView(std::shared_ptr<OVView> view, bool animated = false);
    void setCenterNavigationBarView(std::shared_ptr<OVView> view, bool animated = false);
    void setRightNavigationBarView(std::shared_ptr<OVView> view, bool animated = false);
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setIsNavigationBarHidden(bool hidden) { navigationBarHidden_ = hidden; }

    // The controller whose stack holds this screen (not owned).
    OVNavigationController* navigationViewController() const { return navigation_; }
    void setNavigationViewController(OVNavigationController* controller) { navigation_ = controller; }
    // The popover showing this screen, if one still exists. Not owned: the
    // popover owns its screen, and whoever shows the popover owns it.
    std::shared_ptr<OVPopover> popover() const { return popover_.lock(); }
    void setPopover(const std::shared_ptr<OVPopover>& popover) { popover_ = popover; }

    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void rightButtonAction() {}
    virtual void backOrClose();

    void showModalProgress();
    void hideModalProgress();
    const std::shared_ptr<OVProgressModalView>& progressView() const { return progressView_; }
    static std::shared_ptr<plat::BasicAnimation> popAnimationForProgress(float from, float to);

    virtual OVScreenKind screenKind() const { return OVScreenKind::Other; }
    // Asks the root view's window to make this screen first responder.
    bool becomeFirstResponder() override { return true; }
    bool acceptsFirstResponder() const override { return true; }

private:
    plat::Rect frameInit_;
    std::shared_ptr<OVView> view_;
    std::shared_ptr<OVView> left_, center_, right_;
    bool navigationBarHidden_ = false;
    OVNavigationController* navigation_ = nullptr;
    std::weak_ptr<OVPopover> popover_;
    std::shared_ptr<OVProgressModalView> progressView_;
    // Between a show and the hide that ends it.
    bool progressShown_ = false;
};

using OVViewControllerPtr = std::shared_ptr<OVViewController>;

}  // namespace lumoro
