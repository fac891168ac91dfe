/*
 * Takes a presence hold for an account id and stores it under that id, so asking again for an id
 * already held changes nothing.
 */
#include "callcenter/MemberPresence.h"

#include "telephony/PresenceHolders.h"

namespace lumoro {

void MemberPresenceHolds::holdPresenceOf(const std::string& accountId) {
    if (accountId.empty() || holds_.count(accountId) || !hold_) return;
    holds_[accountId] = hold_(accountId);
}

}  // namespace lumoro
