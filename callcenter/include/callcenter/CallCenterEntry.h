#pragma once
// Where the account tab enters call-center administration: the agent's
// queue list as a sheet on the main window, the projects as a modal window,
// the auto-call phone books as a sheet and the ring groups as a modal window.

#include <memory>

#include "callcenter/CallCenterContext.h"

namespace lumoro {

class callqueueIB;
class callCenterProject;
class autoCallPhone;
class ringGroups;

std::shared_ptr<callqueueIB> openCallQueueList(const CallCenterContext& context);
std::shared_ptr<callCenterProject> openCallCenterProjects(const CallCenterContext& context);
std::shared_ptr<autoCallPhone> openAutoCallPhone(const CallCenterContext& context);
std::shared_ptr<ringGroups> openRingGroups(const CallCenterContext& context);
// At quit, while the application still exists: ends the alerts still shown
// (their last button) and closes every window the standard presenter shows.
void closeCallCenterWindows();

}  // namespace lumoro
