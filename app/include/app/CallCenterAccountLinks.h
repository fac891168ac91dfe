#pragma once
// The account tab's call-center rows: "Account.CallQueue" opens the call-queue
// list (a sheet on the main window) and "Account.CallCenterProject", shown to
// administrators with the call-center feature, the call-center projects.

#include "callcenter/CallCenterContext.h"

namespace lumoro {

struct AccountTabLinks;

void addCallCenterLinks(AccountTabLinks& links, const CallCenterContext& callCenter);

}  // namespace lumoro
