/*
 * Fills a call-center context with its REST client, directory links and two lookups that reach the
 * store and the telephony center.
 */
#include "wiring/CallCenter.h"

#include "app/CallCenterDirectoryLinks.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "wiring/CardsAndMedia.h"
#include "wiring/Telephony.h"

namespace lumoro::wiring {

CallCenter makeCallCenter(const CardsAndMedia& media, const Telephony& telephony) {
    CallCenter callCenter;
    CallCenterContext& context = callCenter.context;
    context.api = &media.api;
    // Read from the store at each call, so a later change is seen; no stored id gives an empty
    // text.
    context.callId = [store = &sqlBase::shareMyDdataBase()] { return store->mCallId().value_or(""); };
    CallCenterDirectoryLinks::addTo(context, media.cards);
    // Captures the center by reference, so it must outlive the context.
    context.holdPresence = [&center = telephony.center](const std::string& id) { return center.holdPresence(id); };
    return callCenter;
}

}  // namespace lumoro::wiring
