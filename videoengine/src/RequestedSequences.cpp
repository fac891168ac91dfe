#include "videoengine/RequestedSequences.h"

#include "videoengine/RtpWire.h"

namespace lumoro::videoengine {

void RequestedSequences::record(uint16_t first, uint16_t last)
{
    std::lock_guard guard(lock_);
    const int span = sequenceDistance(last, first);
    for (int i = 0; i <= span && i < kEntries; ++i) {
        const uint16_t sequence = uint16_t(first + i);
        if (sequence == 0) continue;  // 0 marks a free entry; a notice never names it
        entries_[writePosition_] = sequence;
        writePosition_ = (writePosition_ + 1) % kEntries;
    }
    lastRequested_ = last;
}

bool RequestedSequences::answer(uint16_t sequence, const std::function<void(uint16_t)>& askAgain)
{
    std::array<uint16_t, kEntries> again{};
    int againCount = 0;
    {
        std::lock_guard guard(lock_);
        if (lastRequested_ == 0 || sequence == 0) return false;
        // 0 for the last answered means none yet.
        const bool afterHandled = lastHandled_ == 0 || sequenceNewer(sequence, lastHandled_);
        if (!afterHandled || sequenceNewer(sequence, lastRequested_)) return false;
        int found = -1;
        for (int i = 0; i < kEntries; ++i) {
            if (entries_[i] == sequence) {
                found = i;
                break;
            }
        }
        if (found < 0) return false;
        entries_[found] = 0;
        for (auto& entry : entries_) {
            if (entry != 0 && sequenceNewer(sequence, entry)) {
                again[againCount++] = entry;
                entry = 0;
            }
        }
        lastHandled_ = sequence;
    }
    for (int i = 0; i < againCount; ++i) askAgain(again[i]);
    return true;
}

void RequestedSequences::reset()
{
    std::lock_guard guard(lock_);
    entries_.fill(0);
    writePosition_ = 0;
    lastRequested_ = 0;
    lastHandled_ = 0;
}

uint16_t RequestedSequences::lastRequested() const
{
    std::lock_guard guard(lock_);
    return lastRequested_;
}

uint16_t RequestedSequences::lastHandled() const
{
    std::lock_guard guard(lock_);
    return lastHandled_;
}

bool RequestedSequences::contains(uint16_t sequence) const
{
    std::lock_guard guard(lock_);
    for (uint16_t entry : entries_) {
        if (entry == sequence && entry != 0) return true;
    }
    return false;
}

int RequestedSequences::outstanding() const
{
    std::lock_guard guard(lock_);
    int n = 0;
    for (uint16_t entry : entries_) n += entry != 0;
    return n;
}

}  // namespace lumoro::videoengine
