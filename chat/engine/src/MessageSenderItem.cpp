/*
 * Builds text messages and the requests that carry them. The factory functions attach the dialog
 * and the message, and performRequest then chooses between a broadcast and a single peer by the
 * dialog's type. mediaRequest makes the same choice for media and is also used by the photo
 * sender.
 */
#include "chat/engine/MessageSenderItem.h"

#include "chat/engine/BroadcastRules.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/MessageSender.h"
#include "SenderRequests.h"

namespace lumoro {

std::shared_ptr<MessageSenderItem> MessageSenderItem::initWithMessage(const std::string& text,
                                                                      std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<MessageSenderItem>();
    sender->setDialog(dialog);
    sender->setMessage(MessageSender::createOutMessage(text, TL_messageMediaEmpty::create(), dialog));
    return sender;
}

std::shared_ptr<MessageSenderItem> MessageSenderItem::initWithMessage1(const std::string& text,
                                                                       std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<MessageSenderItem>();
    sender->setDialog(std::move(dialog));
    sender->setMessage1(lumMessage::initTextMessageWithContent(text));
    return sender;
}

// The media request of a sender: to every member of a broadcast list, else to the dialog's peer.
std::shared_ptr<TLApiObject> mediaRequest(const TL_conversation& dialog, const std::string& text,
                                          const std::shared_ptr<SVInputMedia>& media) {
    // Type 3 is a broadcast list: its request names every contact and carries the text, while the
    // request for a single peer carries only the media.
    if (type(dialog) == 3) {
        TLObjectList contacts;
        if (auto list = broadcast(dialog)) {
            for (auto& contact : inputContacts(*list)) contacts.push_back(contact);
        }
        return TLAPI_messages_sendBroadcast::create(std::move(contacts), text, media);
    }
    return TLAPI_messages_sendMedia::create(inputPeer(dialog), media, rand_long());
}

void MessageSenderItem::performRequest() {
    auto conversation = dialog();
    auto sending = message();
    if (!conversation || !sending) return;
    if (type(*conversation) == 3) {
        // Text to a broadcast list goes as a media request with empty media.
        DroppedRequests::drop(mediaRequest(*conversation, sending->message, TL_inputMediaEmpty::create()));
        return;
    }
    // Uses the random id stored in the message, so the request can be matched with the local
    // message.
    DroppedRequests::drop(
        TLAPI_messages_sendMessage::create(inputPeer(*conversation), sending->message, sending->randomId));
}

}  // namespace lumoro
