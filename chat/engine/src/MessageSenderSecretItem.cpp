/*
 * Creates a text message for a secret chat, saves it and later builds its encrypted request.
 * performRequest finds the chat, serializes the text with random padding, encrypts the result and
 * wraps it for sending; if any of these steps fails, no request is made and the text never goes
 * out in plain form.
 */
#include "chat/engine/MessageSenderSecretItem.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/Crypto.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"
#include "schema/TLClassStore.h"

namespace lumoro {


std::shared_ptr<MessageSenderSecretItem> MessageSenderSecretItem::initWithMessage(
    const std::string& text, std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<MessageSenderSecretItem>();
    sender->setDialog(dialog);
    // A missing dialog or peer gives chat id 0 rather than a failure here.
    const int32_t chatId = dialog && dialog->peer ? dialog->peer->chat_id : 0;
    const int32_t current = UsersManager::currentUserId();
    // The sender is the user manager's current user, or the engine's own user id while that is
    // still 0.
    auto message = TL_destructMessage::create(0, current != 0 ? current : ChatEngine::ownUserId(),
                                              TL_peerSecret::create(chatId), true, true, ChatEngine::now(), text,
                                              TL_messageMediaEmpty::create(), 0, rand_long(),
                                              MessageSender::getFakeMessageId(), TL_localMessage::kSending);
    sender->setMessage(message);
    // Saved before any request, so the message is recorded even if encryption fails later.
    save(message, true);
    return sender;
}

void MessageSenderSecretItem::performRequest() {
    auto conversation = dialog();
    auto sending = message();
    if (!conversation || !sending) return;
    auto chat = encryptedChat(*conversation);
    if (!chat) {
        LUM_LOG_WARN("the secret chat of this message is not known; nothing is sent");
        return;
    }
    // The same random id goes inside the encrypted message and on the request around it, which
    // ties both to the local message.
    auto decrypted = TL_decryptedMessage::create(sending->randomId, Crypto::randomBytes(256), sending->message,
                                                 TL_decryptedMessageMediaEmpty::create());
    auto bytes = TLClassStore::sharedManager().serialize(decrypted);
    if (!bytes) return;
    auto payload = MessageSender::getEncrypted(*conversation, *bytes);
    if (!payload) {
        LUM_LOG_WARN("the secret chat has no key; the message is not encrypted and nothing is sent");
        return;
    }
    DroppedRequests::drop(TLAPI_messages_sendEncrypted::create(inputPeer(*chat), sending->randomId, *payload));
}

}  // namespace lumoro
