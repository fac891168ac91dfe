#pragma once
// The screens of the toolbar's popovers that belong to the people of the
// directory (the own-profile form); asked before the call screens'.

#include "app/ToolbarPopoverPlacement.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class ShellToolbarScreens {
public:
    virtual ~ShellToolbarScreens() = default;
    // The hosted screen of a popover of that kind; none for other kinds.
    virtual OVViewControllerPtr toolbarScreen(ToolbarPopoverKind kind, plat::Rect frame) = 0;
};

}  // namespace lumoro
