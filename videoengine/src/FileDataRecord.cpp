/*
 * Converts a data record to and from its wire form: a 20-byte head followed by the data. Encoding
 * always fills a whole record of kDataRecordBytes, with zeros after the data.
 */
#include "videoengine/FileDataRecord.h"

#include <algorithm>
#include <cstring>

#include "videoengine/RtpWire.h"

namespace lumoro::videoengine {

void FileDataRecord::encode(uint8_t* out) const
{
    std::memset(out, 0, kDataRecordBytes);
    out[0] = kind;
    writeU16(out + 2, command);
    writeU32(out + 4, uint32_t(value1));
    writeU32(out + 8, uint32_t(value2));
    writeU32(out + 12, sequence);
    // The length field and the copy below both use carried(), so the record states exactly the
    // bytes it holds.
    writeU32(out + 16, uint32_t(carried()));
    std::memcpy(out + 20, data.data(), carried());
}

FileDataRecord FileDataRecord::decode(const uint8_t* record, size_t available)
{
    FileDataRecord r;
    // A record shorter than 20 bytes is read as if padded with zeros: with 8 bytes available,
    // value2, sequence and length become 0.
    uint8_t head[20] = {};
    std::memcpy(head, record, std::min(available, sizeof head));
    r.kind = head[0];
    r.command = readU16(head + 2);
    r.value1 = int32_t(readU32(head + 4));
    r.value2 = int32_t(readU32(head + 8));
    r.sequence = readU32(head + 12);
    r.length = readU32(head + 16);
    if (available > 20) std::memcpy(r.data.data(), record + 20, std::min(available - 20, kMaxDataBytes));
    return r;
}

}  // namespace lumoro::videoengine
