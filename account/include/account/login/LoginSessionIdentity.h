#pragma once
// The UUID of this login session. Each login notice takes a fresh one; a
// notice that carries another session's UUID for the same account tells
// this session that a newer login took over. The telephony service reads it
// through its directory link (TelephonyDirectory::loginUuid).

#include <string>

namespace lumoro::login_session {

// The current session's UUID; empty before the first login notice.
std::string uuid();
// Makes a fresh lower-case UUID the current one and answers it.
std::string renew();

}  // namespace lumoro::login_session
