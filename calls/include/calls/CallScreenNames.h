#pragma once
// Names the call screens exchange on the default notification centre
// (NotificationCenter::defaultCenter(), delivered on the posting thread).

namespace lumoro {

// Posted when a call screen closes; no object, no user info. The
// remote-camera direction window closes on it.
inline constexpr char CLOSEWINDOW[] = "CLOSEWINDOW";
// Posted on the main thread by a screen that added a party to a running
// video call; user info: a CallLegEntry (CallLegEntry::toUserInfo).
inline constexpr char ADDMUTILVIDEOCALL[] = "ADDMUTILVIDEOCALL";

}  // namespace lumoro
