#pragma once
// The conferences wiring: what the conference screens reach (the right pane,
// the telephony service, the call screens' meeting windows and the
// participants' directory), for the conversation screen, the compose flows
// and the meeting-key popover alike.

#include "conference/links/ConferenceLinks.h"

namespace lumoro::wiring {

struct CardsAndMedia;
struct Calls;

struct Conferences {
    ConferenceLinks links;
};

Conferences makeConferences(const CardsAndMedia& media, const Calls& calls);

}  // namespace lumoro::wiring
