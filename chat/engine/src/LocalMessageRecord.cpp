/*
 * Turns messages from the server into local ones, stores them and announces changes of their
 * delivery state. Conversion gives each message a fresh fake id and random id, while save() puts a
 * local message into the store and the model and, on request, moves its conversation's top.
 */
#include "chat/engine/LocalMessageRecord.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessageSender.h"
#include "foundation/Notification.h"

namespace lumoro {

void announceDeliveryStateChanges() {
    TL_localMessage::setDstateChangedHandler([](TL_localMessage& message) {
        auto info = std::make_shared<UserInfo>();
        // A message not owned by a shared pointer cannot be locked; the notification then goes out
        // without KEY_MESSAGE.
        if (auto owner = message.weak_from_this().lock()) info->set(KEY_MESSAGE, owner);
        Notification::performData(MESSAGE_CHANGED_DSTATE, info);
    });
}

std::shared_ptr<TL_localMessage> convertReceivedMessage(const std::shared_ptr<SVMessage>& message) {
    if (!message) return nullptr;
    const int32_t fakeId = MessageSender::getFakeMessageId();
    const int64_t randomId = rand_long();
    const auto& m = *message;
    // The concrete type decides which local type is made, so that a service message keeps its
    // action and a forwarded one its origin; everything else becomes a plain local message.
    if (dynamic_cast<const TL_messageService*>(&m)) {
        return TL_localMessageService::create(m.n_id, m.from_id, m.to_id, m.n_out, m.unread, m.date, m.action, fakeId,
                                              randomId, TL_localMessage::kDelivered);
    }
    if (dynamic_cast<const TL_messageForwarded*>(&m)) {
        return TL_localMessageForwarded::create(m.n_id, m.fwd_from_id, m.fwd_date, m.from_id, m.to_id, m.n_out,
                                                m.unread, m.date, m.message, m.media, fakeId, randomId, m.n_id,
                                                TL_localMessage::kDelivered);
    }
    return TL_localMessage::create(m.n_id, m.from_id, m.to_id, m.n_out, m.unread, m.date, m.message, m.media, fakeId,
                                   randomId, TL_localMessage::kDelivered);
}

void convertReceivedMessages(std::vector<std::shared_ptr<SVMessage>>& messages) {
    for (auto& element : messages) {
        // Messages that are already local are left alone, as converting again would replace their
        // fake and random ids.
        if (element && !std::dynamic_pointer_cast<TL_localMessage>(element)) element = convertReceivedMessage(element);
    }
}

void convertReceivedMessages(TLObjectList& messages) {
    for (auto& element : messages) {
        auto message = std::dynamic_pointer_cast<SVMessage>(element);
        // Elements that are not messages stay as they are.
        if (message && !std::dynamic_pointer_cast<TL_localMessage>(message)) element = convertReceivedMessage(message);
    }
}

void save(const std::shared_ptr<TL_localMessage>& message, bool updateTop) {
    if (!message) return;
    if (auto store = ChatEngine::store()) store->insertMessage(message);
    auto model = ChatEngine::model();
    if (model) model->SVsetMessage(message);
    if (!updateTop || !model) return;
    auto conversation = dialog(message);
    // A message that is already the conversation's top needs no update.
    if (conversation && message->n_id != conversation->top_message) model->updateTop(message, true, false);
}

}  // namespace lumoro
