#pragma once
// The neighbours the conference screens reach, gathered: the application
// shell, the telephony service and the call screens. Any may be unset; the
// screens then log what they could not do.

#include <memory>

#include "conference/links/ConferenceShell.h"
#include "conference/links/ConferenceTelephony.h"
#include "conference/links/MeetingCallScreens.h"

namespace lumoro {

struct ConferenceLinks {
    std::shared_ptr<ConferenceShell> shell;
    std::shared_ptr<ConferenceTelephony> telephony;
    std::shared_ptr<MeetingCallScreens> callScreens;
};

}  // namespace lumoro
