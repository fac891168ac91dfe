#pragma once
// The login chains' links through the card helper, with the call window a
// guest's meeting join opens: the call screens' opener makes it for the
// host's directory user (none for a number the directory does not know),
// key, in front and at the openers' level. Main thread only.

#include <memory>

#include "bizcard/BizcardAccountLinks.h"
#include "calls/CallScreenLinks.h"

namespace lumoro {

class MeetingJoinAccountLinks : public BizcardAccountLinks {
public:
    MeetingJoinAccountLinks(businessCardUtils& cards, CallScreenLinks callScreens)
        : BizcardAccountLinks(cards), callScreens_(std::move(callScreens)) {}

    void openMeetingCallWindow(const std::string& host, int32_t callId, const std::string& meetingKey) override;

private:
    CallScreenLinks callScreens_;
};

}  // namespace lumoro
