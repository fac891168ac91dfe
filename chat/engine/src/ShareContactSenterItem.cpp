/*
 * Builds an outgoing contact message and sends it as a media request: initWithContact() creates
 * and saves the message, and performRequest() later reads the contact back from that message.
 */
#include "chat/engine/ShareContactSenterItem.h"

#include "SenderRequests.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"

namespace lumoro {

std::shared_ptr<ShareContactSenterItem> ShareContactSenterItem::initWithContact(
    const SVUser& user, std::shared_ptr<TL_conversation> dialog) {
    auto sender = std::make_shared<ShareContactSenterItem>();
    sender->setDialog(dialog);
    auto media = TL_messageMediaContact::create(user.phone, user.first_name, user.last_name, user.n_id);
    auto message = MessageSender::createOutMessage("", media, dialog);
    sender->setMessage(message);
    save(message, true);
    return sender;
}

void ShareContactSenterItem::performRequest() {
    auto conversation = dialog();
    auto sending = message();
    // Without a dialog, a message or its media there is nothing to build from, and no request goes
    // out.
    if (!conversation || !sending || !sending->media) return;
    // Only the phone number and names are sent; the user id stays in the local media.
    auto input = TL_inputMediaContact::create(sending->media->phone_number, sending->media->first_name,
                                              sending->media->last_name);
    DroppedRequests::drop(mediaRequest(*conversation, sending->message, input));
}

}  // namespace lumoro
