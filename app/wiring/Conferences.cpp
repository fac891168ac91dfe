#include "wiring/Conferences.h"

#include "app/BizcardConferenceDirectory.h"
#include "app/CallScreensShellAdapter.h"
#include "app/ConferenceShellAdapter.h"
#include "conference/links/PhoneCallCenterTelephony.h"
#include "wiring/Calls.h"
#include "wiring/CardsAndMedia.h"

namespace lumoro::wiring {

Conferences makeConferences(const CardsAndMedia& media, const Calls& calls) {
    return {ConferenceLinks(std::make_shared<ConferenceShellAdapter>(), std::make_shared<PhoneCallCenterTelephony>(),
                            calls.screens, std::make_shared<BizcardConferenceDirectory>(media.cards))};
}

}  // namespace lumoro::wiring
