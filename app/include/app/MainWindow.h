#pragma once
// The main window: resizable, at least 735 by 600, its frame kept under
// "MainWindow" (centred the first time), the main view controller as its
// content. While `acceptEvents` is false (a modal progress view covers it)
// clicks on its content are dropped.

#include "app/MainViewController.h"
#include "app/SorvantaWindow.h"

namespace lumoro {

class MainWindow : public SorvantaWindow {
public:
    static constexpr const char* kSaverName = "MainWindow";

    // Its panes' screens come from `screens`.
    MainWindow(plat::UserDefaults& defaults, PaneScreenSource& screens);

    bool isAcceptEvents() const { return acceptEvents_; }
    void setAcceptEvents(bool accept) { acceptEvents_ = accept; }

    MainViewController* mainViewController() const;

private:
    bool acceptEvents_ = true;
};

}  // namespace lumoro
