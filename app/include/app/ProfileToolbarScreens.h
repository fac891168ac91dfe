#pragma once
// The toolbar's own-profile popover of the running program: the directory's
// own-profile form over the card helper's record of the signed-in user and
// the REST client, closed through its host.

#include "app/neighbours/ShellToolbarScreens.h"

namespace lumoro {

class businessCardUtils;
class lumRestfulAPI;
class sqlBase;

class ProfileToolbarScreens : public ShellToolbarScreens {
public:
    ProfileToolbarScreens(businessCardUtils& cards, lumRestfulAPI& api, sqlBase& store)
        : cards_(cards), api_(api), store_(store) {}
    OVViewControllerPtr toolbarScreen(ToolbarPopoverKind kind, plat::Rect frame) override;

private:
    businessCardUtils& cards_;
    lumRestfulAPI& api_;
    sqlBase& store_;
};

}  // namespace lumoro
