#include "videoengine/RtpWire.h"

#include "videoengine/Status.h"

namespace lumoro::videoengine {

int decodeRtpHeader(const uint8_t* data, size_t size, RtpHeaderView& out)
{
    if (size < kRtpHeaderBytes) return kRtpTooShort;
    if ((data[0] >> 6) != 2) return kRtpBadVersion;
    size_t offset = kRtpHeaderBytes + 4 * size_t(data[0] & 0x0f);
    if (offset > size) return kRtpTooShort;
    if (data[0] & 0x10) {
        if (offset + 4 > size) return kRtpTooShort;
        offset += 4 + 4 * size_t(readU16(data + offset + 2));
        if (offset > size) return kRtpTooShort;
    }
    size_t end = size;
    if (data[0] & 0x20) {
        const size_t pad = data[size - 1];
        if (pad == 0 || offset + pad > size) return kRtpTooShort;
        end -= pad;
    }
    out.marker = data[1] & 0x80;
    out.payloadType = data[1] & 0x7f;
    out.sequence = readU16(data + 2);
    out.timestamp = readU32(data + 4);
    out.ssrc = readU32(data + 8);
    out.payloadOffset = offset;
    out.payloadLength = end - offset;
    return kSuccess;
}

void writeRtpHeader(uint8_t* out, bool marker, uint8_t payloadType, uint16_t sequence, uint32_t timestamp,
                    uint32_t ssrc)
{
    out[0] = 0x80;
    out[1] = uint8_t((marker ? 0x80 : 0) | (payloadType & 0x7f));
    writeU16(out + 2, sequence);
    writeU32(out + 4, timestamp);
    writeU32(out + 8, ssrc);
}

}  // namespace lumoro::videoengine
