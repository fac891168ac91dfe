#include "schema/local/LocalMessages.h"

#include "schema/TLClassStore.h"

namespace lumoro {

namespace {

TL_localMessage::DstateChangedHandler& dstateChangedHandler() {
    static TL_localMessage::DstateChangedHandler handler;
    return handler;
}

// The head every local message shares with the plain schema message.
void writeHead(const TL_message& message, SerializedData& stream) {
    const auto& store = TLClassStore::sharedManager();
    stream.writeInt(message.n_id);
    stream.writeInt(message.from_id);
    store.TLSerialize(message.to_id.get(), stream);
    stream.writeBool(message.n_out);
    stream.writeBool(message.unread);
    stream.writeInt(message.date);
}

void readHead(TL_message& message, SerializedData& stream) {
    const auto& store = TLClassStore::sharedManager();
    message.n_id = stream.readInt();
    message.from_id = stream.readInt();
    message.to_id = store.readObject<SVPeer>(stream, "to_id");
    message.n_out = stream.readBool();
    message.unread = stream.readBool();
    message.date = stream.readInt();
}

void writeContent(const TL_message& message, SerializedData& stream) {
    stream.writeString(message.message);
    TLClassStore::sharedManager().TLSerialize(message.media.get(), stream);
}

void readContent(TL_message& message, SerializedData& stream) {
    message.message = stream.readString().value_or(std::string());
    message.media = TLClassStore::sharedManager().readObject<SVMessageMedia>(stream, "media");
}

template <typename Message>
void fillMessage(Message& message, int32_t from_id, std::shared_ptr<SVPeer> to_id, bool n_out, bool unread,
                 int32_t date) {
    message.from_id = from_id;
    message.to_id = std::move(to_id);
    message.n_out = n_out;
    message.unread = unread;
    message.date = date;
}

}  // namespace

void TL_localMessage::setDstateChangedHandler(DstateChangedHandler handler) {
    dstateChangedHandler() = std::move(handler);
}

void TL_localMessage::setDstate(int32_t state) {
    const int32_t previous = dstate;
    dstate = state;
    if (previous != state && dstateChangedHandler()) dstateChangedHandler()(*this);
}

std::shared_ptr<TL_localMessage> TL_localMessage::create(int32_t n_id, int32_t from_id, std::shared_ptr<SVPeer> to_id,
                                                         bool n_out, bool unread, int32_t date, std::string message,
                                                         std::shared_ptr<SVMessageMedia> media, int32_t fakeId,
                                                         int64_t randomId, int32_t state) {
    auto object = std::make_shared<TL_localMessage>();
    object->n_id = chooseId(n_id, fakeId);
    fillMessage(*object, from_id, std::move(to_id), n_out, unread, date);
    object->message = std::move(message);
    object->media = std::move(media);
    object->setDstate(state);
    object->fakeId = fakeId;
    object->randomId = randomId;
    return object;
}

void TL_localMessage::serialize(SerializedData& stream) const {
    writeHead(*this, stream);
    writeContent(*this, stream);
    stream.writeInt(fakeId);
    stream.writeInt(dstate);
    stream.writeLong(randomId);
}

void TL_localMessage::unserialize(SerializedData& stream) {
    readHead(*this, stream);
    readContent(*this, stream);
    fakeId = stream.readInt();
    setDstate(stream.readInt());
    randomId = stream.readLong();
}

std::shared_ptr<TL_destructMessage> TL_destructMessage::create(int32_t n_id, int32_t from_id,
                                                               std::shared_ptr<SVPeer> to_id, bool n_out, bool unread,
                                                               int32_t date, std::string message,
                                                               std::shared_ptr<SVMessageMedia> media,
                                                               int32_t destruction_time, int64_t randomId,
                                                               int32_t fakeId, int32_t dstate) {
    auto object = std::make_shared<TL_destructMessage>();
    object->n_id = chooseId(n_id, fakeId);
    fillMessage(*object, from_id, std::move(to_id), n_out, unread, date);
    object->message = std::move(message);
    object->media = std::move(media);
    object->destruction_time = destruction_time;
    object->randomId = randomId;
    object->fakeId = fakeId;
    object->setDstate(dstate);
    return object;
}

void TL_destructMessage::serialize(SerializedData& stream) const {
    writeHead(*this, stream);
    writeContent(*this, stream);
    stream.writeInt(destruction_time);
    stream.writeLong(randomId);
    stream.writeInt(fakeId);
    stream.writeInt(dstate);
}

void TL_destructMessage::unserialize(SerializedData& stream) {
    readHead(*this, stream);
    readContent(*this, stream);
    destruction_time = stream.readInt();
    randomId = stream.readLong();
    fakeId = stream.readInt();
    setDstate(stream.readInt());
}

std::shared_ptr<TL_localMessageForwarded> TL_localMessageForwarded::create(
    int32_t n_id, int32_t fwd_from_id, int32_t fwd_date, int32_t from_id, std::shared_ptr<SVPeer> to_id, bool n_out,
    bool unread, int32_t date, std::string message, std::shared_ptr<SVMessageMedia> media, int32_t fakeId,
    int64_t randomId, int32_t fwd_n_id, int32_t state) {
    auto object = std::make_shared<TL_localMessageForwarded>();
    object->n_id = chooseId(n_id, fakeId);
    object->fwd_from_id = fwd_from_id;
    object->fwd_date = fwd_date;
    fillMessage(*object, from_id, std::move(to_id), n_out, unread, date);
    object->message = std::move(message);
    object->media = std::move(media);
    object->fakeId = fakeId;
    object->randomId = randomId;
    object->fwd_n_id = fwd_n_id;
    object->setDstate(state);
    return object;
}

// The forwarded head carries the original author and date right after n_id.
void TL_localMessageForwarded::serialize(SerializedData& stream) const {
    const auto& store = TLClassStore::sharedManager();
    stream.writeInt(n_id);
    stream.writeInt(fwd_from_id);
    stream.writeInt(fwd_date);
    stream.writeInt(from_id);
    store.TLSerialize(to_id.get(), stream);
    stream.writeBool(n_out);
    stream.writeBool(unread);
    stream.writeInt(date);
    writeContent(*this, stream);
    stream.writeInt(fakeId);
    stream.writeLong(randomId);
    stream.writeInt(fwd_n_id);
    stream.writeInt(dstate);
}

void TL_localMessageForwarded::unserialize(SerializedData& stream) {
    const auto& store = TLClassStore::sharedManager();
    n_id = stream.readInt();
    fwd_from_id = stream.readInt();
    fwd_date = stream.readInt();
    from_id = stream.readInt();
    to_id = store.readObject<SVPeer>(stream, "to_id");
    n_out = stream.readBool();
    unread = stream.readBool();
    date = stream.readInt();
    readContent(*this, stream);
    fakeId = stream.readInt();
    randomId = stream.readLong();
    fwd_n_id = stream.readInt();
    setDstate(stream.readInt());
}

std::shared_ptr<TL_localMessageService> TL_localMessageService::create(int32_t n_id, int32_t from_id,
                                                                       std::shared_ptr<SVPeer> to_id, bool n_out,
                                                                       bool unread, int32_t date,
                                                                       std::shared_ptr<SVMessageAction> action,
                                                                       int32_t fakeId, int64_t randomId,
                                                                       int32_t dstate) {
    auto object = std::make_shared<TL_localMessageService>();
    object->n_id = chooseId(n_id, fakeId);
    fillMessage(*object, from_id, std::move(to_id), n_out, unread, date);
    object->action = std::move(action);
    object->fakeId = fakeId;
    object->randomId = randomId;
    object->setDstate(dstate);
    return object;
}

void TL_localMessageService::serialize(SerializedData& stream) const {
    writeHead(*this, stream);
    TLClassStore::sharedManager().TLSerialize(action.get(), stream);
    stream.writeInt(fakeId);
    stream.writeInt(dstate);
}

void TL_localMessageService::unserialize(SerializedData& stream) {
    readHead(*this, stream);
    action = TLClassStore::sharedManager().readObject<SVMessageAction>(stream, "action");
    fakeId = stream.readInt();
    setDstate(stream.readInt());
}

}  // namespace lumoro
