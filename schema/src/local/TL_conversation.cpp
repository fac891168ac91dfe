#include "schema/local/TL_conversation.h"

#include "schema/TLClassStore.h"

namespace lumoro {

std::shared_ptr<TL_conversation> TL_conversation::create(std::shared_ptr<SVPeer> peer, int32_t top_message,
                                                         int32_t unread_count, int32_t last_message_date,
                                                         std::shared_ptr<SVPeerNotifySettings> notify_settings,
                                                         int32_t last_marked_message, int32_t top_message_fake,
                                                         int32_t last_marked_date) {
    auto object = std::make_shared<TL_conversation>();
    object->peer = std::move(peer);
    object->top_message = top_message;
    object->setUnread_count(unread_count);
    object->setLast_message_date(last_message_date);
    object->notify_settings = std::move(notify_settings);
    object->last_marked_message = last_marked_message;
    object->top_message_fake = top_message_fake;
    object->last_marked_date = last_marked_date;
    object->dstate = 2;
    return object;
}

void TL_conversation::setLast_message_date(int64_t date) {
    last_message_date = date;
    last_real_message_date = date;
}

void TL_conversation::setUnread_count(int32_t count) {
    if (count >= 0) unread_count = count;
}

// Dates are 64-bit in memory and travel as their low 32 bits.
void TL_conversation::serialize(SerializedData& stream) const {
    const auto& store = TLClassStore::sharedManager();
    store.TLSerialize(peer.get(), stream);
    stream.writeInt(top_message);
    stream.writeInt(unread_count);
    stream.writeInt(static_cast<int32_t>(last_message_date));
    store.TLSerialize(notify_settings.get(), stream);
    stream.writeInt(last_marked_message);
    stream.writeInt(top_message_fake);
    stream.writeInt(static_cast<int32_t>(last_marked_date));
    stream.writeInt(static_cast<int32_t>(last_real_message_date));
}

void TL_conversation::unserialize(SerializedData& stream) {
    const auto& store = TLClassStore::sharedManager();
    peer = store.readObject<SVPeer>(stream, "peer");
    top_message = stream.readInt();
    setUnread_count(stream.readInt());
    setLast_message_date(stream.readInt());
    notify_settings = store.readObject<SVPeerNotifySettings>(stream, "notify_settings");
    last_marked_message = stream.readInt();
    top_message_fake = stream.readInt();
    last_marked_date = stream.readInt();
    last_real_message_date = stream.readInt();
}

}  // namespace lumoro
