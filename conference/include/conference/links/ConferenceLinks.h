#pragma once
// The neighbours the conference screens reach, gathered: the application
// shell, the telephony service, the call screens, the directory and the
// clock of delays. Any may be unset (null); the
// screens then log what they could not do.

#include <memory>

#include "conference/links/ConferenceClock.h"
#include "conference/links/ConferenceDirectory.h"
#include "conference/links/ConferenceShell.h"
#include "conference/links/ConferenceStatusField.h"
#include "conference/links/ConferenceTelephony.h"
#include "conference/links/MeetingCallScreens.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

// The application always gives the four neighbours, so they are the
// constructor's; unlinked() is the screens with none of them.
struct ConferenceLinks {
    ConferenceLinks(std::shared_ptr<ConferenceShell> shell, std::shared_ptr<ConferenceTelephony> telephony,
                    std::shared_ptr<MeetingCallScreens> callScreens, std::shared_ptr<ConferenceDirectory> directory);
    static ConferenceLinks unlinked();

    std::shared_ptr<ConferenceShell> shell;
    std::shared_ptr<ConferenceTelephony> telephony;
    std::shared_ptr<MeetingCallScreens> callScreens;
    std::shared_ptr<ConferenceDirectory> directory;
    std::shared_ptr<ConferenceClock> clock;  // unset: the main queue
    ConferenceStatusFieldMaker statusFields;  // the member rows' status lines; unset: plain fields

    ConferenceClock& delays() const;
    UnsetLinks missing() const;
};

}  // namespace lumoro
