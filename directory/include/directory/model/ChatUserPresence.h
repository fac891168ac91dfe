#pragma once
// The organisation's presence, as the directory fetches it, carried over
// to the chat users of the same numbers, so that their status lines (the
// user page, a group's member rows) follow it: a user who comes online is
// online for the next five minutes, until presence is fetched again; one
// who goes offline was last seen now. A user whose state stays as it was
// is left alone, and the signed-in user is always online anyway.

#include <cstdint>
#include <map>
#include <string>

namespace lumoro {

// Account id (the user's number) and whether one of its devices is online.
using ChatUserPresence = std::map<std::string, bool>;

inline constexpr int32_t kPresenceOnlineSeconds = 300;

// Main thread; the chat users change on the stage queue, which announces
// each change (USER_STATUS).
void applyToChatUsers(const ChatUserPresence& presence);

}  // namespace lumoro
