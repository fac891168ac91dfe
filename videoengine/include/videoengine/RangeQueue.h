#pragma once
// The two 150-entry rings between a stream's receive callback and its
// sending thread: the notices this side is to send (SendingRequest) and the
// ranges the peer asked to be sent again (MissingRange). A full ring refuses
// the new entry. One writer, one reader; a short lock keeps them apart.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace lumoro::videoengine {

struct SendingRequest {
    uint16_t first = 0;
    uint16_t last = 0;
    uint8_t record = 0;  // 1: enter the range into the requested-sequence list when sent
    uint8_t desktopShare = 0;
    uint8_t payloadType = 0;
};

struct MissingRange {
    uint16_t first = 0;
    uint16_t last = 0;
};

template <class Entry>
class RangeQueue {
public:
    static constexpr uint16_t kCapacity = 150;

    bool push(const Entry& entry)
    {
        std::lock_guard guard(lock_);
        if (count_ == kCapacity) return false;
        entries_[writeIndex_] = entry;
        writeIndex_ = uint16_t((writeIndex_ + 1) % kCapacity);
        ++count_;
        return true;
    }
    std::optional<Entry> pop()
    {
        std::lock_guard guard(lock_);
        if (count_ == 0) return std::nullopt;
        Entry entry = entries_[readIndex_];
        readIndex_ = uint16_t((readIndex_ + 1) % kCapacity);
        --count_;
        return entry;
    }
    uint16_t count() const
    {
        std::lock_guard guard(lock_);
        return count_;
    }
    uint16_t writeIndex() const
    {
        std::lock_guard guard(lock_);
        return writeIndex_;
    }
    uint16_t readIndex() const
    {
        std::lock_guard guard(lock_);
        return readIndex_;
    }
    void clear()
    {
        std::lock_guard guard(lock_);
        count_ = writeIndex_ = readIndex_ = 0;
    }

private:
    mutable std::mutex lock_;
    std::array<Entry, kCapacity> entries_{};
    uint16_t writeIndex_ = 0;
    uint16_t count_ = 0;
    uint16_t readIndex_ = 0;
};

}  // namespace lumoro::videoengine
