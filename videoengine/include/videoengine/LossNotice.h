#pragma once
// The loss notice (payload type 126, 76 bytes): the receiver names the first
// and last sequence number it misses; the sender sends them again. A notice
// naming 0 to 0 is an empty notice, a probe receivers ignore.
//
//   0  12  header template (second byte 0xFE, sequence number 0)
//  12   4  first missing sequence number
//  16   4  last missing sequence number
//  20   1  1: the missing packets carried desktop-share video
//  21   1  their payload type
//  22  54  zero

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lumoro::videoengine {

inline constexpr size_t kLossNoticeBytes = 76;
inline constexpr uint32_t kLongestNoticeRange = 80;
inline constexpr uint32_t kHighestNoticeSequence = 999999;

struct LossNotice {
    uint32_t first = 0;
    uint32_t last = 0;
    uint8_t desktopShare = 0;
    uint8_t payloadType = 0;
};

// `header` is the 12-byte template already stamped with payload type 126.
void buildLossNotice(uint8_t* out, const uint8_t* header, const LossNotice& notice);
// A datagram of at least 76 bytes whose second byte is 0xFE and whose sequence number is 0.
bool looksLikeLossNotice(const uint8_t* data, size_t size);
// The range a notice asks for when it is one the sender takes: at most 80
// packets, first not above last, both in 1 to 999999 (an empty notice is not).
std::optional<LossNotice> acceptedLossNotice(const uint8_t* data, size_t size);

}  // namespace lumoro::videoengine
