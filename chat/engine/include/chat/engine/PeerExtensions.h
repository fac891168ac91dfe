#pragma once
// Peer ids and kinds of the schema peers. A peer id is signed: a user is its
// user id, a group chat its chat id negated, a secret chat or a broadcast
// list (chat peers of the model) its chat id.

#include <cstdint>
#include <memory>

#include "schema/Schema.h"

namespace lumoro {

int32_t peer_id(const SVPeer& peer);
inline bool isChat(const SVPeer& peer) { return peer.chat_id != 0; }
// Subclasses included.
bool isSecret(const SVPeer& peer);
bool isBroadcast(const SVPeer& peer);

// The peer to put into an outgoing message: a secret chat or broadcast list
// itself, a new group-chat peer for another chat id, a new user peer.
std::shared_ptr<SVPeer> peerOut(const std::shared_ptr<SVPeer>& peer);
// A group-chat peer of the negated id for a negative id, else a user peer.
std::shared_ptr<SVPeer> peerForId(int32_t peerId);

}  // namespace lumoro
