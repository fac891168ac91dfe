/*
 * Keeps recent packets in a ring of kEntries slots and sends them again by sequence number. save
 * fills the slot at index_ and moves on, overwriting the oldest; the resend methods look packets
 * up and pass them to the caller's sender. A slot with length 0 counts as empty. The sender runs
 * with the lock held, so a slow one holds up save.
 */
#include "videoengine/PacketStore.h"

#include <algorithm>
#include <cstring>

#include "videoengine/RtpWire.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {

PacketStore::PacketStore(Kind kind) : kind_(kind), entries_(kEntries)
{
    if (kind_ == Kind::Sent) {
        for (auto& e : entries_) e.buffer.assign(kSentBufferBytes, 0);
    }
}

bool PacketStore::save(uint16_t sequence, const uint8_t* packet, size_t length)
{
    std::lock_guard guard(lock_);
    if (index_ >= kEntries) index_ = 0;
    Entry& e = entries_[size_t(index_)];
    // Sent slots have a fixed size, so a longer packet is refused and the index stays put. Other
    // slots grow with room to spare: 1400 bytes get 1680, 1000 get 1500.
    if (e.buffer.size() < length) {
        if (kind_ == Kind::Sent) {
            vtrace(3, "save_retran_vid_frame, failed 1.0.3, pac_buffer->Len: %zu, length: %zu", e.buffer.size(), length);
            return false;
        }
        e.buffer.resize(std::max<size_t>(length * 12 / 10, 1500));
    }
    std::memcpy(e.buffer.data(), packet, length);
    e.length = uint32_t(length);
    e.sequence = sequence;
    index_ = (index_ + 1) % kEntries;
    return true;
}

int PacketStore::resendRange(uint16_t first, uint16_t last, const Sender& send) const
{
    std::lock_guard guard(lock_);
    int start = -1;
    for (int i = 0; i < kEntries; ++i) {
        if (entries_[size_t(i)].sequence == first && entries_[size_t(i)].length != 0) {
            start = i;
            break;
        }
    }
    // A match in the slot due to be overwritten next counts as not found.
    if (start < 0 || start == index_) return -1;
    int sent = 0;
    const int span = sequenceDistance(last, first);
    for (int k = 0; k <= span && k < kEntries; ++k) {
        const Entry& e = entries_[size_t((start + k) % kEntries)];
        // Slots and sequence numbers advance together from the match, so a packet stored out of
        // order is passed over. The cast carries the number over the 16-bit end: 65534 + 3 becomes
        // 1.
        if (e.length != 0 && e.sequence == uint16_t(first + k)) {
            send(e.buffer.data(), e.length);
            ++sent;
        }
    }
    return sent;
}

int PacketStore::resendNewest(uint16_t first, uint16_t last, const Sender& send) const
{
    std::lock_guard guard(lock_);
    int found = 0;
    const int span = sequenceDistance(last, first);
    for (int k = 0; k <= span && k < kEntries; ++k) {
        const uint16_t wanted = uint16_t(first + k);
        // Each number is searched for from the newest slot backwards, so order of arrival doesn't
        // matter and the latest of several copies is sent. Finding nothing gives 0, not -1 as in
        // resendRange.
        for (int back = 1; back <= kEntries; ++back) {
            const Entry& e = entries_[size_t((index_ - back + kEntries) % kEntries)];
            if (e.length != 0 && e.sequence == wanted) {
                vtrace(4, "found and retransmit down stream retransmit packet with seq: %d", wanted);
                send(e.buffer.data(), e.length);
                ++found;
                break;
            }
        }
    }
    return found;
}

int PacketStore::nextIndex() const
{
    std::lock_guard guard(lock_);
    return index_;
}

void PacketStore::describe(uint32_t& atZero, uint32_t& newest, uint32_t& highest) const
{
    std::lock_guard guard(lock_);
    atZero = entries_[0].sequence;
    newest = entries_[size_t((index_ - 1 + kEntries) % kEntries)].sequence;
    // A plain numeric maximum: after the sequence wraps, 65535 stays the highest until its slot is
    // overwritten.
    highest = 0;
    for (const auto& e : entries_) highest = std::max(highest, e.sequence);
}

}  // namespace lumoro::videoengine
