/*
 * Keeps one set of services for the whole process and replaces missing entries with the shared
 * instances when they are asked for.
 */
#include "conference/ConferenceContext.h"

#include "platform/core/UserDefaults.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {
namespace {

ConferenceContext& installed() {
    static ConferenceContext context;
    return context;
}

}  // namespace

const ConferenceContext& ConferenceContext::current() {
    ConferenceContext& context = installed();
    if (!context.store) context.store = &sqlBase::shareMyDdataBase();
    if (!context.api) context.api = &lumRestfulAPI::shareRestfulAPI();
    if (!context.defaults) context.defaults = &plat::UserDefaults::standard();
    return context;
}

// Replaces the whole set, so members left null fall back again. The context keeps plain pointers:
// installed objects must outlive their use.
void ConferenceContext::install(const ConferenceContext& context) { installed() = context; }

phoneCallCenter& ConferenceContext::telephonyService() {
    // Resolved on each call without being stored, unlike the members that current fills in.
    phoneCallCenter* installedService = installed().telephony;
    return installedService ? *installedService : phoneCallCenter::sharePhoneCallCenter();
}

}  // namespace lumoro
