#include "chat/engine/DialogExtensions.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/PeerExtensions.h"

namespace lumoro {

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

}  // namespace lumoro
