/*
 * Holds response messages in one shared first-in, first-out queue: new ones join at the back,
 * reading and removal happen at the front, and a restored batch goes ahead of what already waits.
 */
#include "service/control/ResponseMessageQueue.h"

namespace lumoro {

ResponseMessageQueue& ResponseMessageQueue::shareInstance() {
    static ResponseMessageQueue queue;
    return queue;
}

void ResponseMessageQueue::push(ResponseMessage message) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(message));
}

std::optional<ResponseMessage> ResponseMessageQueue::pop() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    // Moved out first, because pop_front destroys the element.
    ResponseMessage oldest = std::move(queue_.front());
    queue_.pop_front();
    return oldest;
}

std::optional<ResponseMessage> ResponseMessageQueue::peek() const {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    return queue_.front();
}

void ResponseMessageQueue::restore(const std::vector<ResponseMessage>& events) {
    std::lock_guard lock(mutex_);
    // The batch keeps its own order: restoring A, B into C, D gives A, B, C, D.
    queue_.insert(queue_.begin(), events.begin(), events.end());
}

void ResponseMessageQueue::clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

std::deque<ResponseMessage> ResponseMessageQueue::mPseudoQueue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

}  // namespace lumoro
