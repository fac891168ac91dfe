/*
 * Opens the call window for a meeting joined by key, as an outgoing video call to the meeting's
 * host.
 */
#include "app/MeetingJoinAccountLinks.h"

#include "calls/CallViewController.h"
#include "platform/core/Log.h"

namespace lumoro {

void MeetingJoinAccountLinks::openMeetingCallWindow(const std::string& host, int32_t callId,
                                                    const std::string& meetingKey) {
    // Without a window opener the join is logged and dropped, and the caller isn't told.
    if (!callScreens_.windows) {
        LUM_LOG_WARN("no call window opens the meeting %s with %s (call %d)", meetingKey.c_str(), host.c_str(), callId);
        return;
    }
    CallWindowRequest request;
    // The user is optional: without a directory the request carries just the host's number.
    if (callScreens_.directory) request.user = callScreens_.directory->userWithNumber(host);
    request.callType = CallViewController::kOutgoing;
    request.callPhone = host;
    request.callId = callId;
    request.hasVideo = true;
    request.meetingKey = meetingKey;
    callScreens_.windows->openCallWindow(request);
    LUM_LOG_INFO("the guest's meeting %s with %s opened its call window (call %d)", meetingKey.c_str(), host.c_str(),
                 callId);
}

}  // namespace lumoro
