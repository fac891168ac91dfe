#pragma once
// What the settings window's "log out the other sessions" sends: this
// session's login notice to the signed-in account's own number (the
// context's store's call id), so every other session of it signs out.
// False, and nothing sent, without a store, a number or a telephony service.

namespace lumoro {

struct AccountContext;

bool endOtherSessions(AccountContext& context);

}  // namespace lumoro
