/*
 * Gathers the names of unset links under their holder's name and logs what was skipped.
 */
#include "foundation/UnsetLinks.h"

#include "platform/core/Log.h"

namespace lumoro {

void noteUnset(UnsetLinks& unset, const UnsetLinks& more, const std::string& holder) {
    for (const auto& name : more) {
        const size_t member = name.find('.');
        // The tail keeps its dot: with holder session, Engine.delegate becomes session.delegate.
        unset.push_back(holder.empty() || member == std::string::npos ? name : holder + name.substr(member));
    }
}

void logUnsetLink(const char* link, const std::string& skipped) {
    LUM_LOG_INFO("unset link: %s: %s", link, skipped.c_str());
}

}  // namespace lumoro
