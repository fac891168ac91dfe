/*
 * Answers a request for a call window with a log line naming the number, call and meeting key.
 */
#include "app/standins/StandInCallScreens.h"

#include "platform/core/Log.h"

namespace lumoro {

void StandInCallScreens::openCallWindow(const CallWindowSetup& setup) {
    LUM_LOG_INFO("call window for %s (call %d, meeting %s): call windows come with the call screens",
                 setup.number.c_str(), setup.callId, setup.meetingKey.c_str());
}

}  // namespace lumoro
