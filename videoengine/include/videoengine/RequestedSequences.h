#pragma once
// The packets this side has asked for again and not yet received: 200
// sequence numbers (0 marks a free entry) written in a ring, the last
// requested and the last answered number. When a requested packet arrives,
// every still outstanding older one is asked for again: a resent packet that
// overtakes them means their resends were lost.
//
// The sending thread enters ranges as their notices go out; the receive
// callback answers them: a short lock keeps the two apart.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

namespace lumoro::videoengine {

class RequestedSequences {
public:
    static constexpr int kEntries = 200;

    // Enters first..last (16-bit, wrapping); the last one becomes the last requested.
    void record(uint16_t first, uint16_t last);
    // A packet of the decoding type arrived. When it answers a request
    // (newer than the last answered, not newer than the last requested, in
    // the list), it leaves the list, `askAgain` is called for every older
    // entry, which leaves it too, and it becomes the last answered. Answers
    // whether it was an answer.
    bool answer(uint16_t sequence, const std::function<void(uint16_t)>& askAgain);
    void reset();

    uint16_t lastRequested() const;
    uint16_t lastHandled() const;
    bool contains(uint16_t sequence) const;
    int outstanding() const;

private:
    mutable std::mutex lock_;
    std::array<uint16_t, kEntries> entries_{};
    int writePosition_ = 0;
    uint16_t lastRequested_ = 0;
    uint16_t lastHandled_ = 0;
};

}  // namespace lumoro::videoengine
