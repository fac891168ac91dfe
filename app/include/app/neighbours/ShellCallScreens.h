#pragma once
// What the shell needs of the call screens: a call window for a call it
// placed (the meeting joined from a launch link).

#include "service/control/ControlScreens.h"

namespace lumoro {

class ShellCallScreens {
public:
    virtual ~ShellCallScreens() = default;
    virtual void openCallWindow(const CallWindowSetup& setup) = 0;
};

}  // namespace lumoro
