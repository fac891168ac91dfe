#pragma once
// The call screens until they join: a call window asked for is logged.

#include "app/neighbours/ShellCallScreens.h"

namespace lumoro {

class StandInCallScreens : public ShellCallScreens {
public:
    void openCallWindow(const CallWindowSetup& setup) override;
};

}  // namespace lumoro
