#pragma once
// The in-call data record of a file transfer: 1220 bytes after the 12-byte
// header of a payload-type-127 packet (1232 in all), integers in network order.
//
//   0  1  kind 2
//   1  1  reserved
//   2  2  command: 2 start, 3 start answer, 5 data, 6 acknowledgement, 7 end, 8 end answer
//   4  4  value1
//   8  4  value2
//  12  4  sequence number of the block (or transfer id)
//  16  4  data length, at most 1200
//  20 1200 data, zero-filled after the length
//
// A record shorter on the wire reads its missing bytes as zero; a length
// above 1200 is cut to 1200.

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumoro::videoengine {

inline constexpr size_t kDataRecordBytes = 1220;
inline constexpr size_t kDataPacketBytes = 1232;
inline constexpr size_t kMaxDataBytes = 1200;

struct FileDataRecord {
    uint8_t kind = 2;
    uint16_t command = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    uint32_t sequence = 0;
    uint32_t length = 0;  // as announced
    std::array<uint8_t, kMaxDataBytes> data{};

    // The bytes the record carries: the length, at most 1200.
    size_t carried() const { return length < kMaxDataBytes ? length : kMaxDataBytes; }
    void encode(uint8_t* out) const;  // kDataRecordBytes
    static FileDataRecord decode(const uint8_t* record, size_t available);
};

}  // namespace lumoro::videoengine
