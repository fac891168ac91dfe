#pragma once
// The main window's content: the left pane and the right pane side by side.
// The panes' screens (conversation list, contacts, call history, the
// conversation and information pages) join as they are built; until then the
// left column and the right pane show what the main window will hold and the
// right pane keeps the open conversation's input line.

#include <memory>

#include "app/Panes.h"
#include "uikit/screens/OVViewController.h"

namespace plat {
class WindowController;
}

namespace lumoro {

class PlaceholderLeftPane;
class PlaceholderRightPane;

class MainViewController : public OVViewController {
public:
    static constexpr double kLeftPaneWidth = 280;
    // The smallest content that keeps both panes usable.
    static constexpr plat::Size kMinimumSize{735, 600};

    using OVViewController::OVViewController;
    void loadView() override;

    RightPane* rightViewController() const;
    LeftPane* leftViewController() const;
    // The settings window's controller; none until the settings window is built.
    plat::WindowController* settingsWindowController() const { return nullptr; }
    // Gives the window the minimum size its content needs.
    void updateWindowMinSize();

    const std::shared_ptr<PlaceholderRightPane>& rightPane() const { return right_; }

private:
    std::shared_ptr<PlaceholderLeftPane> left_;
    std::shared_ptr<PlaceholderRightPane> right_;
};

}  // namespace lumoro
