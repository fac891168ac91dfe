/*
 * Looks up two conference settings in the current context's user defaults, each with a fallback
 * that also covers a context without defaults.
 */
#include "conference/ConferenceSettings.h"

#include "conference/ConferenceContext.h"
#include "platform/core/UserDefaults.h"
#include "service/ServiceSettings.h"

namespace lumoro::conference_settings {

std::string productionAccountRoot() {
    const plat::UserDefaults* defaults = ConferenceContext::current().defaults;
    // A stored value wins as soon as the key exists, even if it is empty; the service setting is
    // read only without one.
    if (defaults && defaults->has(kProductionAccountRoot)) return defaults->string(kProductionAccountRoot);
    settings::registerServiceDefaults();
    return settings::stringSetting(settings::kUsAccountRoot);
}

std::string dialInNumber() {
    const plat::UserDefaults* defaults = ConferenceContext::current().defaults;
    return defaults ? defaults->string(kDialInNumber, kDefaultDialInNumber) : kDefaultDialInNumber;
}

}  // namespace lumoro::conference_settings
