/*
 * Rebuilds one lost video packet of a group from its parity packet. takeVideo() XORs each received
 * payload into area_ and notes its sequence number; takeParity() XORs the parity in as well, which
 * leaves the missing payload when exactly one packet of the group is absent. Every call to
 * takeParity() ends by clearing the group, so video packets must be given before the parity that
 * covers them.
 */
#include "videoengine/FecDecoder.h"

#include <algorithm>
#include <cstring>

#include "videoengine/RtpWire.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {

void FecDecoder::clear()
{
    area_.fill(0);
    sequences_.fill(0);
    taken_ = 0;
    writeIndex_ = 0;
}

void FecDecoder::takeVideo(uint16_t sequence, const uint8_t* payload, size_t length)
{
    if (length > kLargestPayload) {
        vtracePeer("on_rx_rtp, pt is 97, size larger than buffer: %zu", length);
        length = kLargestPayload;
    }
    if (taken_ == 0) {
        // The first payload is copied into a zeroed area, which equals XOR with zero. Shorter
        // payloads thereby count as padded with zeros.
        area_.fill(0);
        std::memcpy(area_.data(), payload, length);
        sequences_[0] = sequence;
        taken_ = 1;
        writeIndex_ = 1;
        return;
    }
    region_xor_w64(payload, area_.data(), length);
    sequences_[size_t(writeIndex_)] = sequence;
    ++writeIndex_;
    // The packet that fills the last slot clears the group: with 8 slots that is the eighth, where
    // before is 7. This also keeps writeIndex_ inside sequences_.
    const int before = taken_++;
    if (before >= kFecGroupSlots - 1) clear();
}

std::span<const uint8_t> FecDecoder::takeParity(const uint8_t* packet, size_t length)
{
    if (length < kFecPayloadOffset) {
        // Too short to name its group: nothing can be rebuilt from it.
        clear();
        return {};
    }
    uint8_t head[kFecPayloadOffset] = {};
    std::memcpy(head, packet, std::min(length, kFecPayloadOffset));
    FecHeader header;
    network_decode_fec_header(header, head + kRtpHeaderBytes);
    announced_ = header.count;
    const size_t parityBytes = length > kFecPayloadOffset ? std::min(length - kFecPayloadOffset, kAreaBytes) : 0;
    region_xor_w64(packet + kFecPayloadOffset, area_.data(), parityBytes);
    // A group holds at most 8 packets: a wider span misses more than one.
    if (header.first > header.last || header.last - header.first >= kFecGroupSlots) {
        clear();
        return {};
    }
    int missing = 0;
    uint16_t missingSequence = 0;
    const int known = std::min(taken_, kFecGroupSlots);
    // The counter is 32 bits wide so that the loop ends when last is 65535. For a group 100 to 107
    // with 103 not received, missing is 1 and missingSequence is 103. A group whose numbers wrap
    // past 65535 has first above last and was turned away earlier.
    for (uint32_t s = header.first; s <= header.last; ++s) {
        const auto begin = sequences_.begin(), end = sequences_.begin() + known;
        if (std::find(begin, end, uint16_t(s)) == end) {
            ++missing;
            missingSequence = uint16_t(s);
        }
    }
    if (missing != 1) {
        clear();
        return {};
    }
    size_t payloadLength = parityBytes;
    const size_t slot = size_t(missingSequence - header.first);
    // The area is as long as the longest payload, so the header's length for this slot cuts off
    // the padding. A length of 0, or one beyond the parity bytes, is ignored and the full parity
    // length is used.
    if (header.lengths[slot] != 0 && header.lengths[slot] <= payloadLength) payloadLength = header.lengths[slot];
    std::memcpy(rebuilt_.data(), head, kRtpHeaderBytes);
    // The top bit is the RTP marker and comes from the parity packet's header, as do the other
    // fields apart from payload type and sequence number.
    rebuilt_[1] = uint8_t((head[1] & 0x80) | payloadType_);
    writeU16(rebuilt_.data() + 2, missingSequence);
    std::memcpy(rebuilt_.data() + kRtpHeaderBytes, area_.data(), payloadLength);
    clear();
    const size_t total = kRtpHeaderBytes + payloadLength;
    if (total > kLargestRebuilt) {
        vtracePeer("on_rx_rtp, receive fec packet, size too large, skip");
        return {};
    }
    return {rebuilt_.data(), total};
}

}  // namespace lumoro::videoengine
