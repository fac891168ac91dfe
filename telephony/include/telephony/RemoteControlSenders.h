#pragma once
// Who may have this client place a call by a remote-control message (type
// 202): the far end of a remote-control call this user placed, and the
// user's own number. REMOTECONTROLHANDLE carries the SIP sender's number
// under kRemoteControlSenderKey, set after the content's own members so the
// content cannot stand in for it.

#include <string>

namespace lumoro {

class phoneCallCenter;

inline constexpr char kRemoteControlSenderKey[] = "sender";

bool isRemoteControlPeerOrSelf(phoneCallCenter& center, const std::string& sender);

}  // namespace lumoro
