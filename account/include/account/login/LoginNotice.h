#pragma once
// The login notice: an instant message of type 160 that a new login sends
// to its own account, carrying a fresh login-session UUID. Any other session
// of the same account that receives it logs out, so the newest login wins.

#include <string>

namespace lumoro {

struct AccountContext;

namespace login_notice {

inline constexpr int kMessageType = 160;

// The message text ({"message": {...}}) from `ownNumber`, with a fresh
// login-session UUID as sender UUID and the user's default card (else the
// first own card) as recipient UUID; the fresh UUID becomes this session's.
std::string makeLoginMessage(AccountContext& context, const std::string& ownNumber);
// Makes the notice and hands it to the telephony service for the own number;
// whether the service took it.
bool send(AccountContext& context, const std::string& ownNumber);

}  // namespace login_notice

}  // namespace lumoro
