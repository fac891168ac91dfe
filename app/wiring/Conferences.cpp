/*
 * Gathers what the conference screens need into one set of links; makeCalls must have run first,
 * because its call screens are shared here, not made anew.
 */
#include "wiring/Conferences.h"

#include "app/BizcardConferenceDirectory.h"
#include "app/CallScreensShellAdapter.h"
#include "app/ConferenceShellAdapter.h"
#include "app/ConferenceStatusFields.h"
#include "conference/links/PhoneCallCenterTelephony.h"
#include "wiring/Calls.h"
#include "wiring/CardsAndMedia.h"

namespace lumoro::wiring {

Conferences makeConferences(const CardsAndMedia& media, const Calls& calls) {
    // `calls.screens` is the same adapter that picks the desktop share for one-to-one
    // conversations.
    ConferenceLinks links(std::make_shared<ConferenceShellAdapter>(), std::make_shared<PhoneCallCenterTelephony>(),
                          calls.screens, std::make_shared<BizcardConferenceDirectory>(media.cards));
    links.statusFields = chatStatusFieldsForConferences();
    return {std::move(links)};
}

}  // namespace lumoro::wiring
