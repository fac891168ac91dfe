/*
 * Works out which conversation a message belongs to and which media filters it matches. peer_id
 * and peer reduce a message to its conversation's key, and dialog() uses them to find the
 * conversation, which it then keeps attached to the message.
 */
#include "chat/engine/MessageCategory.h"

#include <typeinfo>

#include "AttachedValues.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/PeerExtensions.h"

namespace lumoro {

// Users, secret chats and broadcasts give positive ids, ordinary groups negative ones: group 15
// gives -15. In a one-to-one chat the key is the other side, so the receiver of an outgoing
// message or the sender of an incoming one.
int32_t peer_id(const SVMessage& message) {
    const SVPeer* to = message.to_id.get();
    if (to && to->chat_id != 0) {
        const auto& kind = typeid(*to);
        if (kind == typeid(TL_peerSecret) || kind == typeid(TL_peerBroadcast)) return to->chat_id;
        return -to->chat_id;
    }
    if (message.n_out) return to ? to->user_id : 0;
    return message.from_id;
}

std::shared_ptr<SVPeer> peer(const SVMessage& message) {
    const auto& to = message.to_id;
    if (to && to->chat_id != 0) return to;
    if (message.n_out) return TL_peerUser::create(to ? to->user_id : 0);
    return TL_peerUser::create(message.from_id);
}

int32_t filterType(const SVMessage& message) {
    int32_t mask = filter_bit::kAll;
    const SVMessageMedia* media = message.media.get();
    // No media object at all gives only kAll; the text bit needs a TL_messageMediaEmpty.
    if (!media) return mask;
    if (dynamic_cast<const TL_messageMediaEmpty*>(media)) mask |= filter_bit::kText;
    if (dynamic_cast<const TL_messageMediaAudio*>(media)) mask |= filter_bit::kAudio;
    if (dynamic_cast<const TL_messageMediaDocument*>(media)) mask |= filter_bit::kDocument;
    if (dynamic_cast<const TL_messageMediaVideo*>(media)) mask |= filter_bit::kVideo;
    if (dynamic_cast<const TL_messageMediaContact*>(media)) mask |= filter_bit::kContact;
    if (dynamic_cast<const TL_messageMediaPhoto*>(media)) mask |= filter_bit::kPhoto;
    return mask;
}

std::shared_ptr<TL_conversation> getDDialog(const std::shared_ptr<SVMessage>& message) {
    return AttachedValues::shared()
        .value<std::shared_ptr<TL_conversation>>(message, AttachedKey::DDialog)
        .value_or(nullptr);
}

void setDDialog(const std::shared_ptr<SVMessage>& message, const std::shared_ptr<TL_conversation>& dialog) {
    AttachedValues::shared().set(message, AttachedKey::DDialog, dialog ? std::any(dialog) : std::any());
}

namespace {

// Tries the model, then the store, and creates a conversation last. One found in the store is
// added to the model, so the next lookup ends there. The message must not be null.
std::shared_ptr<TL_conversation> lookUpDialog(const std::shared_ptr<SVMessage>& message) {
    auto model = ChatEngine::model();
    if (model) {
        if (auto cached = model->find(peer_id(*message))) return cached;
    }
    if (auto store = ChatEngine::store()) {
        if (auto stored = store->selectConversation(*peer(*message))) {
            if (model) model->add(stored);
            return stored;
        }
    }
    return model ? model->createDialogForMessage(message) : nullptr;
}

}  // namespace

std::shared_ptr<TL_conversation> dialog(const std::shared_ptr<SVMessage>& message) {
    if (!message) return nullptr;
    if (auto kept = getDDialog(message)) return kept;
    auto found = lookUpDialog(message);
    // A failed lookup is not kept, so the next call tries again.
    if (found) setDDialog(message, found);
    return found;
}

}  // namespace lumoro
