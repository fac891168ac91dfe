#include "schema/local/TL_broadcast.h"

namespace lumoro {

std::shared_ptr<TL_broadcast> TL_broadcast::create(int32_t n_id, std::vector<int32_t> participants, std::string title,
                                                   int32_t date) {
    auto object = std::make_shared<TL_broadcast>();
    object->n_id = n_id;
    object->participants = std::move(participants);
    object->setTitle(title);
    object->date = date;
    return object;
}

void TL_broadcast::setTitle(const std::string& text) {
    size_t units = 0;
    size_t index = 0;
    while (index < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[index]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        const size_t width = length == 4 ? 2 : 1;
        if (units + width > kMaxTitleLength) break;
        units += width;
        index += length;
    }
    title = text.substr(0, index);
}

// The members travel as a bare count and values, without the list id.
void TL_broadcast::serialize(SerializedData& stream) const {
    stream.writeInt(n_id);
    stream.writeInt(static_cast<int32_t>(participants.size()));
    for (int32_t member : participants) stream.writeInt(member);
    stream.writeString(title);
    stream.writeInt(date);
}

void TL_broadcast::unserialize(SerializedData& stream) {
    n_id = stream.readInt();
    const int32_t count = stream.readCount(4);
    for (int32_t i = 0; i < count; ++i) participants.push_back(stream.readInt());
    setTitle(stream.readString().value_or(std::string()));
    date = stream.readInt();
}

}  // namespace lumoro
