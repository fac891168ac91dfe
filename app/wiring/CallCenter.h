#pragma once
// The call-center wiring: what the administration windows reach (the REST
// client, the signed-in account, the company directory's users, the own
// transfer phone, the telephony service's presence holds).

#include "callcenter/CallCenterContext.h"

namespace lumoro::wiring {

struct CardsAndMedia;
struct Telephony;

struct CallCenter {
    CallCenterContext context;
};

CallCenter makeCallCenter(const CardsAndMedia& media, const Telephony& telephony);

}  // namespace lumoro::wiring
