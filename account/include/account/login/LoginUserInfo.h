#pragma once
// The account record of the login in progress, one for the whole process:
// every login chain (the login screen, the PBX login window and the control
// interface's login) chooses or makes it after the token grant, fills it and
// saves it after provisioning. Main thread only.

#include "store/lumUserInfo.h"

namespace lumoro {

lumUserInfo& loginUserInfo();

}  // namespace lumoro
