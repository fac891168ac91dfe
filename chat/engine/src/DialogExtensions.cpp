/*
 * Works out a dialog's kind, its cache keys and the records behind it from its peer, holding no
 * state of its own. The cache keys build on type, and the lookups go through the engine's model or
 * the users manager, giving null when the peer has no matching id or there is no model.
 */
#include "chat/engine/DialogExtensions.h"

#include <algorithm>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/UsersManager.h"

namespace lumoro {

// The order of tests matters: without a chat id the dialog is a user's, and secret and broadcast
// peers are sorted out before the plain chat class is tried.
int32_t type(const SVDialog& dialog) {
    const SVPeer* peer = dialog.peer.get();
    if (!peer || peer->chat_id == 0) return dialog_type::kUser;
    if (isSecret(*peer)) return dialog_type::kSecret;
    if (isBroadcast(*peer)) return dialog_type::kBroadcast;
    if (dynamic_cast<const TL_peerChat*>(peer)) return dialog_type::kChat;
    return dialog_type::kBroadcast;
}

std::shared_ptr<SVInputPeer> inputPeer(const SVDialog& dialog) {
    if (dialog.peer && dialog.peer->chat_id != 0) return TL_inputPeerChat::create(dialog.peer->chat_id);
    return TL_inputPeerEmpty::create();
}

std::shared_ptr<SVChat> chat(const SVDialog& dialog) {
    auto model = ChatEngine::model();
    if (!model || !dialog.peer || dialog.peer->chat_id == 0) return nullptr;
    return model->findChat(dialog.peer->chat_id);
}

std::shared_ptr<SVEncryptedChat> encryptedChat(const SVDialog& dialog) {
    auto model = ChatEngine::model();
    if (!model || !dialog.peer || dialog.peer->chat_id == 0) return nullptr;
    return model->findEncryptedChat(dialog.peer->chat_id);
}

std::shared_ptr<SVUser> user(const SVDialog& dialog) {
    if (!dialog.peer || dialog.peer->user_id == 0) return nullptr;
    return UsersManager::sharedManager().find(dialog.peer->user_id);
}

// The floor of zero makes a surplus subUnread harmless: 0 - 1 is stored as 0.
void setUnreadCount(SVDialog& dialog, int32_t count) { dialog.unread_count = std::max(0, count); }

void addUnread(SVDialog& dialog) { setUnreadCount(dialog, dialog.unread_count + 1); }

void subUnread(SVDialog& dialog) { setUnreadCount(dialog, dialog.unread_count - 1); }

std::function<bool(const SVDialog&)> predicateForPeer(int32_t peerId) {
    return [peerId](const SVDialog& dialog) { return dialog.peer && peer_id(*dialog.peer) == peerId; };
}

std::string cacheKey(const SVDialog& dialog) {
    const int32_t chatId = dialog.peer ? dialog.peer->chat_id : 0;
    const int32_t userId = dialog.peer ? dialog.peer->user_id : 0;
    return std::to_string(type(dialog)) + "_" + std::to_string(chatId) + "_" + std::to_string(userId);
}

uint64_t cacheHash(const SVDialog& dialog) {
    // The cast through uint32_t keeps a negative id from spreading sign bits over the type: type 1
    // with peer -5 gives 0x00000001FFFFFFFB.
    const uint64_t peer = static_cast<uint32_t>(dialog.peer ? peer_id(*dialog.peer) : 0);
    return (static_cast<uint64_t>(static_cast<uint32_t>(type(dialog))) << 32) | peer;
}

}  // namespace lumoro
