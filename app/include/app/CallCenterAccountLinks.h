#pragma once
// The account tab's call-center rows: "Account.CallQueue" opens the call-queue
// list (a sheet on the main window), "Account.AutoCallPhone" the auto-call
// phone books (a sheet too), "Account.CallCenterProject", shown to
// administrators with the call-center feature, the call-center projects, and
// "Account.RingGroups", shown to administrators with the ring-group feature,
// the ring groups.

#include "callcenter/CallCenterContext.h"

namespace lumoro {

struct AccountTabLinks;

void addCallCenterLinks(AccountTabLinks& links, const CallCenterContext& callCenter);

}  // namespace lumoro
