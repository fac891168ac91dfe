#include "schema/TL_ping_delay_disconnect.h"

namespace lumoro {

std::shared_ptr<TL_ping_delay_disconnect> TL_ping_delay_disconnect::create(int64_t ping_id, int32_t delay_disconnect) {
    auto object = std::make_shared<TL_ping_delay_disconnect>();
    object->ping_id = ping_id;
    object->delay_disconnect = delay_disconnect;
    return object;
}

void TL_ping_delay_disconnect::serialize(SerializedData& stream) const {
    stream.writeLong(ping_id);
    stream.writeInt(delay_disconnect);
}

// The delay is not read back: its four bytes stay in the stream for the caller.
void TL_ping_delay_disconnect::unserialize(SerializedData& stream) { ping_id = stream.readLong(); }

bool TL_ping_delay_disconnect::fieldsEqual(const TLObject& other) const {
    const auto& that = static_cast<const TL_ping_delay_disconnect&>(other);
    return ping_id == that.ping_id && delay_disconnect == that.delay_disconnect;
}

void TL_ping_delay_disconnect::dumpFields(TLDumper& dumper) const {
    dumper.field("ping_id", ping_id);
    dumper.field("delay_disconnect", delay_disconnect);
}

}  // namespace lumoro
