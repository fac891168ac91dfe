#pragma once
// The call window a meeting join opens, as the call screens take it: the
// opener fills the request, the call screens look up the directory user of
// the number, make the window, raise it to the window level, make it key and
// activate the application. Tests use a recording one.

#include <cstdint>
#include <string>

namespace lumoro {

struct MeetingCallWindowRequest {
    static constexpr int32_t kOutgoing = 2;
    static constexpr int kMeetingWindowLevel = 101;

    int32_t mCallType = kOutgoing;
    std::string mCallPhone;  // the peer's number
    int32_t mCallid = -1;
    bool mHasIncomingVideo = true;
    std::string mMeetingHostID;
    std::string mMeetingKey;
    int windowLevel = kMeetingWindowLevel;
};

class MeetingCallScreens {
public:
    virtual ~MeetingCallScreens() = default;
    virtual void openCallWindow(const MeetingCallWindowRequest& request) = 0;
};

}  // namespace lumoro
