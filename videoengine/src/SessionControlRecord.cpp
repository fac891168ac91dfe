#include "videoengine/SessionControlRecord.h"

#include <algorithm>
#include <cstring>

#include "videoengine/RtpWire.h"

namespace lumoro::videoengine {

void SessionControlRecord::setText(std::string_view value)
{
    text.fill(0);
    const size_t n = std::min(value.size(), kControlTextBytes - 1);
    if (n > 0) std::memcpy(text.data(), value.data(), n);
}

std::string_view SessionControlRecord::textView() const
{
    return {text.data(), ::strnlen(text.data(), kControlTextBytes - 1)};
}

void SessionControlRecord::encode(uint8_t* out) const
{
    std::memset(out, 0, kControlRecordBytes);
    out[0] = kind;
    writeU16(out + 2, command);
    writeU32(out + 4, uint32_t(value1));
    writeU32(out + 8, uint32_t(value2));
    const std::string_view t = textView();
    std::memcpy(out + 12, t.data(), t.size());
}

SessionControlRecord SessionControlRecord::decode(const uint8_t* record, size_t available)
{
    uint8_t whole[kControlRecordBytes] = {};
    std::memcpy(whole, record, std::min(available, kControlRecordBytes));
    SessionControlRecord r;
    r.kind = whole[0];
    r.command = readU16(whole + 2);
    r.value1 = int32_t(readU32(whole + 4));
    r.value2 = int32_t(readU32(whole + 8));
    std::memcpy(r.text.data(), whole + 12, kControlTextBytes - 1);
    r.text[kControlTextBytes - 1] = 0;
    return r;
}

}  // namespace lumoro::videoengine
