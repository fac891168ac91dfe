#pragma once
// What the shell needs of the call screens: a call window for a call it
// placed (the meeting joined from a launch link, a call the control interface
// asked for), and the screens of the toolbar popovers that belong to calls.

#include "app/ToolbarPopoverPlacement.h"
#include "service/control/ControlScreens.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class ShellCallScreens {
public:
    virtual ~ShellCallScreens() = default;
    virtual void openCallWindow(const CallWindowSetup& setup) = 0;
    // The hosted screen of a toolbar popover of that kind; none when the call
    // screens have no screen for it.
    virtual OVViewControllerPtr toolbarScreen(ToolbarPopoverKind kind, plat::Rect frame) = 0;
};

}  // namespace lumoro
