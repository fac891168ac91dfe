#pragma once
// The process-wide queue of call events: the telephony side pushes on the
// main thread, control-interface connections pop on their own threads. It is
// unbounded; events that nobody polls accumulate and survive logouts.

#include <deque>
#include <mutex>
#include <optional>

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
    void clear();
    // A copy of the waiting events, oldest first.
    std::deque<ResponseMessage> mPseudoQueue() const;

private:
    mutable std::mutex mutex_;
    std::deque<ResponseMessage> queue_;
};

}  // namespace lumoro
