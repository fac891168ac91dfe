#pragma once
// The sending side's parity accumulator: every video packet sent is taken
// in; each fifth packet closes the group of the four before it, whose parity
// packet is then assembled (header of the closing packet with payload type
// 87). Parity packets are assembled but not sent; a receiver rebuilds from
// anyone's (FecDecoder). Used by the stream's sending thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "videoengine/FecPacket.h"

namespace lumoro::videoengine {

class FecEncoder {
public:
    static constexpr size_t kAreaBytes = 1842;

    // A sent video packet (12-byte header and payload). Answers true when it
    // closed a group and a parity packet was assembled.
    bool add(const uint8_t* packet, size_t length);
    // The last assembled parity packet.
    std::span<const uint8_t> parity() const { return {parity_.data(), parityLength_}; }
    int packetCounter() const { return counter_; }

private:
    void startGroup(const uint8_t* packet, uint16_t sequence, const uint8_t* payload, size_t length);
    void assemble(const uint8_t* closingPacket);

    std::array<uint8_t, 12 + kFecHeaderBytes + kAreaBytes> block_{};
    FecHeader header_;
    int groupCount_ = 0;
    size_t longest_ = 0;
    int counter_ = 0;
    std::array<uint8_t, 12 + kFecHeaderBytes + kAreaBytes> parity_{};
    size_t parityLength_ = 0;
};

}  // namespace lumoro::videoengine
