#pragma once
// The group's two stores of 1000 packets, each entry a buffer, the stored
// length and the RTP sequence number, written in a ring:
// - the sent store: every video packet the primary sends, in buffers of
//   1600 bytes made when the store is made (a longer packet is not kept);
// - the relay store: copies of received packets relayed to downstream legs,
//   whose buffers are made when first needed and grow to the larger of
//   1.2 x the packet and 1500 bytes.
// Retransmission reads them from every stream's sending thread while the
// primary's sending thread or the receive callbacks write: a lock keeps them
// apart; a packet is sent again while it is held, so no copy is made.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace lumoro::videoengine {

class PacketStore {
public:
    static constexpr int kEntries = 1000;
    static constexpr size_t kSentBufferBytes = 1600;

    enum class Kind { Sent, Relay };
    explicit PacketStore(Kind kind);

    using Sender = std::function<void(const uint8_t* packet, size_t length)>;

    // Answers false when the packet was not kept (too long for a sent-store entry).
    bool save(uint16_t sequence, const uint8_t* packet, size_t length);
    // Sent store: from the first entry holding `first` (not the next write
    // slot), one entry per number of the range, each that holds its number
    // sent again. Answers how many were sent; -1 when `first` is not kept.
    int resendRange(uint16_t first, uint16_t last, const Sender& send) const;
    // Relay store: for each number of the range, the newest entry holding it
    // is sent again. Answers how many were found.
    int resendNewest(uint16_t first, uint16_t last, const Sender& send) const;

    int nextIndex() const;
    // For the not-found line: the sequence numbers at slot 0, the newest and the highest kept.
    void describe(uint32_t& atZero, uint32_t& newest, uint32_t& highest) const;

private:
    struct Entry {
        std::vector<uint8_t> buffer;
        uint32_t length = 0;
        uint32_t sequence = 0;
    };
    Kind kind_;
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    int index_ = 0;
};

}  // namespace lumoro::videoengine
