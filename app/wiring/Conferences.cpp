#include "wiring/Conferences.h"

#include "app/BizcardConferenceDirectory.h"
#include "app/CallScreensShellAdapter.h"
#include "app/ConferenceShellAdapter.h"
#include "conference/links/PhoneCallCenterTelephony.h"
#include "wiring/Calls.h"
#include "wiring/CardsAndMedia.h"

namespace lumoro::wiring {

Conferences makeConferences(const CardsAndMedia& media, const Calls& calls) {
    Conferences conferences;
    conferences.links.shell = std::make_shared<ConferenceShellAdapter>();
    conferences.links.telephony = std::make_shared<PhoneCallCenterTelephony>();
    conferences.links.callScreens = calls.screens;
    conferences.links.directory = std::make_shared<BizcardConferenceDirectory>(media.cards);
    return conferences;
}

}  // namespace lumoro::wiring
