#pragma once
// The session-control record: 140 bytes after the 12-byte header of a
// payload-type-127 packet (152 in all), integers in network order.
//
//   0  1  kind: 0 session control, 1 remote control, 2 file transfer (FileDataRecord)
//   1  1  reserved
//   2  2  command
//   4  4  value1
//   8  4  value2
//  12 128 text, at most 127 characters, zero-filled
//
// A record shorter than that on the wire reads its missing bytes as zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumoro::videoengine {

inline constexpr size_t kControlRecordBytes = 140;
inline constexpr size_t kControlPacketBytes = 152;
inline constexpr size_t kControlTextBytes = 128;

enum RecordKind : uint8_t { kSessionControlKind = 0, kRemoteControlKind = 1, kFileTransferKind = 2 };

struct SessionControlRecord {
    uint8_t kind = kSessionControlKind;
    uint16_t command = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::array<char, kControlTextBytes> text{};

    // Cut to 127 characters.
    void setText(std::string_view value);
    std::string_view textView() const;
    void encode(uint8_t* out) const;  // kControlRecordBytes
    // `available` bytes of the record are on the wire; the rest count as zero.
    static SessionControlRecord decode(const uint8_t* record, size_t available);
};

}  // namespace lumoro::videoengine
