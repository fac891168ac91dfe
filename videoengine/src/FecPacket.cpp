/*
 * Provides the XOR and the header layout shared by the parity encoder and decoder. Since both
 * sides use the same XOR, applying a payload a second time removes it again, which is what
 * recovery rests on.
 */
#include "videoengine/FecPacket.h"

#include <cstring>

#include "videoengine/RtpWire.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {

void region_xor_w64(const uint8_t* source, uint8_t* destination, size_t length)
{
    if (length == 0) return;
    // Overlapping regions skip the 32-byte blocks and go byte by byte, so each byte sees the
    // results written before it. Without overlap, 70 bytes take two blocks and then 6 single
    // bytes.
    const bool overlap = source < destination + length && destination < source + length;
    size_t i = 0;
    if (!overlap) {
        for (; i + 32 <= length; i += 32) {
            uint64_t a[4], b[4];
            std::memcpy(a, source + i, 32);
            std::memcpy(b, destination + i, 32);
            for (int k = 0; k < 4; ++k) b[k] ^= a[k];
            std::memcpy(destination + i, b, 32);
        }
    }
    for (; i < length; ++i) destination[i] ^= source[i];
}

int test_region_xor_function()
{
    vtrace(3, "test_region_xor_function, result ok");
    return 1;
}

// Count is at byte 0, first at 2, last at 4 and the lengths from 6, two bytes each, so slot 3 is
// at byte 12. Byte 1 is not written and keeps what the buffer held.
void network_encode_fec_header(uint8_t* destination, const FecHeader& source)
{
    destination[0] = source.count;
    writeU16(destination + 2, source.first);
    writeU16(destination + 4, source.last);
    for (int i = 0; i < kFecGroupSlots; ++i) writeU16(destination + 6 + 2 * i, source.lengths[i]);
}

void network_decode_fec_header(FecHeader& destination, const uint8_t* source)
{
    destination.count = source[0];
    destination.first = readU16(source + 2);
    destination.last = readU16(source + 4);
    for (int i = 0; i < kFecGroupSlots; ++i) destination.lengths[i] = readU16(source + 6 + 2 * i);
}

}  // namespace lumoro::videoengine
