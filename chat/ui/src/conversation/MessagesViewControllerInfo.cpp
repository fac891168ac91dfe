#include "chat/engine/ChatCategory.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "media/voice/OVAudioRecorder.h"
#include "platform/core/Log.h"

namespace lumoro {

// A group chat opens its panel only while it is a normal chat not left;
// a secret chat the page of its peer; a broadcast list its own panel (its
// id is no user's, so it must not open the page of a user of that id); any
// other peer its user's page.
void MessagesViewController::rightButtonAction() {
    if (OVAudioRecorder::sharedInstance().isRecording()) return;
    if (links_.closeAllPopovers) links_.closeAllPopovers();
    const auto& shown = dialog();
    if (!shown) {
        LUM_LOG_INFO("no conversation is open: no information page to show");
        return;
    }
    LUM_LOG_INFO("the information page of the conversation's peer (kind %d) is asked for", type(*shown));
    switch (type(*shown)) {
        case dialog_type::kChat: {
            auto group = chat(*shown);
            if (group && type(group) == 0 && !group->left && links_.showChatInfo) links_.showChatInfo(group);
            return;
        }
        case dialog_type::kSecret: {
            auto secret = encryptedChat(*shown);
            auto peer = secret ? peerUser(*secret) : nullptr;
            if (peer && links_.showUserInfo) links_.showUserInfo(peer->n_id, shown);
            return;
        }
        case dialog_type::kBroadcast: {
            const int32_t list = shown->peer ? shown->peer->chat_id : 0;
            if (list != 0 && links_.showBroadcastInfo) links_.showBroadcastInfo(list);
            else LUM_LOG_INFO("the broadcast list's conversation names no list to show");
            return;
        }
        default:
            if (!shown->peer || !links_.showUserInfo) LUM_LOG_INFO("the conversation names no user page to open");
            else links_.showUserInfo(peer_id(*shown->peer), shown);
    }
}

}  // namespace lumoro
