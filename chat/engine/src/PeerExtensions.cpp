/*
 * Maps a peer to one number and back: a plain chat's id is negated, while users, secret chats and
 * broadcasts keep their id as it is. The sign is all that peerForId reads, so a positive number
 * comes back as a user peer.
 */
#include "chat/engine/PeerExtensions.h"

namespace lumoro {

bool isSecret(const SVPeer& peer) { return dynamic_cast<const TL_peerSecret*>(&peer) != nullptr; }
bool isBroadcast(const SVPeer& peer) { return dynamic_cast<const TL_peerBroadcast*>(&peer) != nullptr; }

int32_t peer_id(const SVPeer& peer) {
    if (peer.chat_id == 0) return peer.user_id;
    if (isSecret(peer) || isBroadcast(peer)) return peer.chat_id;
    // Chat 15 gives -15, which peerForId turns back into chat 15.
    return -peer.chat_id;
}

std::shared_ptr<SVPeer> peerOut(const std::shared_ptr<SVPeer>& peer) {
    if (!peer) return nullptr;
    if (peer->chat_id != 0) {
        if (isSecret(*peer) || isBroadcast(*peer)) return peer;
        return TL_peerChat::create(peer->chat_id);
    }
    return TL_peerUser::create(peer->user_id);
}

std::shared_ptr<SVPeer> peerForId(int32_t peerId) {
    if (peerId < 0) return TL_peerChat::create(-peerId);
    return TL_peerUser::create(peerId);
}

}  // namespace lumoro
