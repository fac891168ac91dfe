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

// Who may steer the user's running calls with remote-control commands: the
// user's own number, a number the service names as the user's agent desk,
// and the peer of a live remote-control or monitoring call the user placed.
bool maySteerUsersCalls(phoneCallCenter& center, const std::string& sender);

}  // namespace lumoro
