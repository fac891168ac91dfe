#pragma once
// The STUN list and the TURN record the agents' media uses for NAT traversal.

#include <string>

#include "sipengine/media/StackMediaHandler.h"

namespace lumoro::engine {

// Settings holding the installation's default STUN servers (a list of
// "host[:port]") and default TURN account.
inline constexpr const char* kDefaultStunServersKey = "SipDefaultStunServers";
inline constexpr const char* kDefaultTurnServerKey = "SipDefaultTurnServer";
inline constexpr const char* kDefaultTurnRealmKey = "SipDefaultTurnRealm";
inline constexpr const char* kDefaultTurnUserKey = "SipDefaultTurnUser";
inline constexpr const char* kDefaultTurnPasswordKey = "SipDefaultTurnPassword";

// Fills the default STUN list unless a list was set.
void ensureStunList();
// The first STUN server ("host:port"), empty when the list is empty.
std::string firstStunServer();
// Media configuration of an agent: STUN and TURN only while the main video
// settings allow peer-to-peer media; TURN serves ICE lines only.
media::StackMediaConfig natMediaConfig();

}  // namespace lumoro::engine
