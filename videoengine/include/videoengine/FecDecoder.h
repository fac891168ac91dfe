#pragma once
// The receiving side's parity accumulator: a running XOR of the main-video
// payloads received, with their sequence numbers (8 at most; the eighth
// without a parity packet starts over). A parity packet whose group misses
// exactly one of its numbers rebuilds that packet: the parity packet's
// header with the decoding payload type and the missing number, the XOR as
// payload, cut to the length the parity header gives for it. Any other
// outcome clears the accumulator. Parity bytes beyond the 1800-byte area are
// not taken. Used by the receive callback only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "videoengine/FecPacket.h"

namespace lumoro::videoengine {

class FecDecoder {
public:
    static constexpr size_t kAreaBytes = 1800;
    static constexpr size_t kLargestPayload = 1750;
    static constexpr size_t kLargestRebuilt = 1550;

    explicit FecDecoder(uint8_t decodingPayloadType = 97) : payloadType_(decodingPayloadType) {}

    // A main-video payload newer than the last received (cut to 1750 bytes).
    void takeVideo(uint16_t sequence, const uint8_t* payload, size_t length);
    // A parity packet; answers the rebuilt packet (in this object, valid
    // until the next call) or an empty span.
    std::span<const uint8_t> takeParity(const uint8_t* packet, size_t length);
    void clear();

    int packetsTaken() const { return taken_; }
    int announcedGroupSize() const { return announced_; }

private:
    uint8_t payloadType_;
    std::array<uint8_t, kAreaBytes> area_{};
    std::array<uint16_t, kFecGroupSlots> sequences_{};
    int taken_ = 0;
    int writeIndex_ = 0;
    int announced_ = 0;
    std::array<uint8_t, 12 + kAreaBytes> rebuilt_{};
};

}  // namespace lumoro::videoengine
