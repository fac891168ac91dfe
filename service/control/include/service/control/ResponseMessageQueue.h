#pragma once
// The process-wide queue of call events: the telephony side pushes on the
// main thread, control-interface connections pop on their own threads. It is
// unbounded; events that nobody polls accumulate and survive logouts. A
// connection whose reply did not reach its client puts the events it took
// back at the head, oldest first, so the next poll hands them out again.

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "service/control/ResponseMessage.h"

namespace lumoro {

class ResponseMessageQueue {
public:
    static ResponseMessageQueue& shareInstance();

    ResponseMessageQueue() = default;
    ResponseMessageQueue(const ResponseMessageQueue&) = delete;
    ResponseMessageQueue& operator=(const ResponseMessageQueue&) = delete;

    void push(ResponseMessage message);
    // The oldest event, removed under the same hold of the lock; none when empty.
    std::optional<ResponseMessage> pop();
    // The oldest event, left in the queue.
    std::optional<ResponseMessage> peek() const;
    // Puts events taken earlier back in front of the waiting ones, in the
    // order given (oldest first).
    void restore(const std::vector<ResponseMessage>& events);
    void clear();
    // A copy of the waiting events, oldest first.
    std::deque<ResponseMessage> mPseudoQueue() const;

private:
    mutable std::mutex mutex_;
    std::deque<ResponseMessage> queue_;
};

}  // namespace lumoro
