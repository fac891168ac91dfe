#pragma once
// The main window's content: the left pane and the right pane side by side
// in a split view. Keeps the window's minimum size in step with the left
// pane's width (whose frame is kept under the frame saver "conversation"),
// snaps the divider (70, 200 or a whole point up to 300), and places the
// audio call a remote-control message asks for.

#include <memory>

#include "app/LeftViewController.h"
#include "app/MainSplitView.h"
#include "app/RightViewController.h"
#include "foundation/NotificationEvent.h"
#include "platform/core/UserDefaults.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class PaneScreenSource;
class SettingsWindowController;

class MainViewController : public OVViewController, public plat::SplitViewDelegate {
public:
    static constexpr double kLeftPaneWidth = 280;
    static constexpr double kRightPaneMinimum = 435;
    static constexpr double kMinimumHeight = 600;
    static constexpr double kMaxLeftWidth = 300;
    static constexpr const char* kPaneSaverName = "conversation";
    // The window's smallest content with the first-launch left pane.
    static constexpr plat::Size kMinimumSize{kLeftPaneWidth + kRightPaneMinimum, kMinimumHeight};

    // The panes' screens come from `screens`, which outlives the controller.
    MainViewController(plat::Rect frame, plat::UserDefaults& defaults, PaneScreenSource& screens);
    ~MainViewController() override;
    void loadView() override;

    RightViewController* rightViewController() const;
    LeftViewController* leftViewController() const;
    // The settings window's controller, made with the view; none before.
    SettingsWindowController* settingsWindowController() const { return settings_.get(); }
    MainSplitView* splitView() const { return split_.get(); }
    // Sets the window's minimum size from the left pane and widens a window
    // below it (never narrows it, never changes its height).
    void updateWindowMinSize();
    // Handler of REMOTECONTROLHANDLE (any thread).
    void remoteControl(const NotificationEvent& event);

    // plat::SplitViewDelegate
    bool splitViewShouldAdjustSizeOfSubview(plat::SplitView& split, plat::View& subview) override;
    bool splitViewShouldHideDividerAtIndex(plat::SplitView&, size_t) override { return true; }
    double splitViewConstrainMaxCoordinate(plat::SplitView&, double, size_t) override { return kMaxLeftWidth; }
    double splitViewConstrainMinCoordinate(plat::SplitView& split, double proposed, size_t index) override;
    double splitViewConstrainSplitPosition(plat::SplitView& split, double proposed, size_t index) override;
    void splitViewWillResizeSubviews(plat::SplitView&) override { updateWindowMinSize(); }
    void splitViewDidResizeSubviews(plat::SplitView&) override;

    // The snapped divider position for a proposed one.
    static double snappedPosition(double proposed);

private:
    plat::UserDefaults& defaults_;
    PaneScreenSource* screens_;
    std::shared_ptr<MainSplitView> split_;
    std::shared_ptr<LeftViewController> left_;
    std::shared_ptr<RightViewController> right_;
    std::shared_ptr<SettingsWindowController> settings_;
    std::shared_ptr<int> remoteToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
