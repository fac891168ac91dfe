/*
 * Looks up a header in a list and gives invite states their printable names.
 */
#include "sipengine/stack/StackTypes.h"

#include <strings.h>

namespace lumoro::stack {

std::string findHeader(const HeaderList& headers, const std::string& name) {
    for (const auto& header : headers) {
        // Header names compare without regard to case, and the first match wins. An empty result
        // can mean an absent header or an empty value.
        if (strcasecmp(header.name.c_str(), name.c_str()) == 0) return header.value;
    }
    return {};
}

const char* inviteStateName(InviteState state) {
    switch (state) {
    case InviteState::Null: return "NULL";
    case InviteState::Calling: return "CALLING";
    case InviteState::Incoming: return "INCOMING";
    case InviteState::Early: return "EARLY";
    case InviteState::Connecting: return "CONNECTING";
    case InviteState::Confirmed: return "CONFIRMED";
    case InviteState::Disconnected: return "DISCONNCTD";
    }
    // Reached only by a value outside the listed states.
    return "?";
}

}  // namespace lumoro::stack
