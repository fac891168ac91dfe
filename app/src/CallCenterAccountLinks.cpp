#include "app/CallCenterAccountLinks.h"

#include "account/tab/AccountTabLinks.h"
#include "callcenter/CallCenterEntry.h"
#include "platform/core/Log.h"

namespace lumoro {

void addCallCenterLinks(AccountTabLinks& links, const CallCenterContext& callCenter) {
    links.openCallQueue = [callCenter] {
        LUM_LOG_INFO("call queues opened");
        openCallQueueList(callCenter);
    };
    links.openCallCenterProject = [callCenter] {
        LUM_LOG_INFO("call-center projects opened");
        openCallCenterProjects(callCenter);
    };
    links.openAutoCallPhone = [callCenter] {
        LUM_LOG_INFO("auto-call phone books opened");
        openAutoCallPhone(callCenter);
    };
    links.openRingGroups = [callCenter] {
        LUM_LOG_INFO("ring groups opened");
        openRingGroups(callCenter);
    };
}

}  // namespace lumoro
