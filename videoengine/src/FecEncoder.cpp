/*
 * Builds one parity packet for each run of kFecInterval video packets. add() XORs payloads into
 * block_ and records their lengths and sequence range in header_. The packet that begins the next
 * group triggers assemble() for the finished one, so add() returns true one packet after a group's
 * last. The parity therefore goes out with the RTP header fields of that later packet.
 */
#include "videoengine/FecEncoder.h"

#include <algorithm>
#include <cstring>

#include "videoengine/RtpWire.h"

namespace lumoro::videoengine {
namespace {

constexpr size_t kArea = 12 + kFecHeaderBytes;

}  // namespace

bool FecEncoder::add(const uint8_t* packet, size_t length)
{
    if (length < kRtpHeaderBytes) return false;
    const uint16_t sequence = readU16(packet + 2);
    const uint8_t* payload = packet + kRtpHeaderBytes;
    const size_t payloadLength = std::min(length - kRtpHeaderBytes, kAreaBytes);
    const int c = counter_++;
    // With an interval of n, packets 0 to n-1 form the first group and packet n closes it and
    // opens the second. Packet 0 has nothing to close, because longest_ is still 0.
    if (c % kFecInterval != 0) {
        header_.last = sequence;
        if (groupCount_ < kFecGroupSlots) header_.lengths[size_t(groupCount_)] = uint16_t(payloadLength);
        ++groupCount_;
        region_xor_w64(payload, block_.data() + kArea, payloadLength);
        longest_ = std::max(longest_, payloadLength);
        return false;
    }
    bool assembled = false;
    if (longest_ > 0) {
        assemble(packet);
        assembled = true;
    }
    // Must follow assemble(), since it zeroes the block and header that the parity is made from.
    startGroup(packet, sequence, payload, payloadLength);
    return assembled;
}

void FecEncoder::assemble(const uint8_t* closingPacket)
{
    std::memcpy(parity_.data(), closingPacket, kRtpHeaderBytes);
    parity_[1] = uint8_t((closingPacket[1] & 0x80) | kParityPayload);
    // groupCount_ can pass the number of length slots, so the announced count is capped at the
    // slots that exist.
    header_.count = uint8_t(std::min(groupCount_, kFecGroupSlots));
    network_encode_fec_header(parity_.data() + 12, header_);
    std::memcpy(parity_.data() + kArea, block_.data() + kArea, longest_);
    parityLength_ = kArea + longest_;
    longest_ = 0;
}

void FecEncoder::startGroup(const uint8_t* packet, uint16_t sequence, const uint8_t* payload, size_t length)
{
    block_.fill(0);
    std::memcpy(block_.data(), packet, kRtpHeaderBytes);
    block_[1] = uint8_t((packet[1] & 0x80) | kParityPayload);
    header_ = {};
    header_.first = header_.last = sequence;
    header_.lengths[0] = uint16_t(length);
    longest_ = length;
    std::memcpy(block_.data() + kArea, payload, length);
    groupCount_ = 1;
}

}  // namespace lumoro::videoengine
