#include "chat/engine/MessagesManager.h"

#include <algorithm>

namespace lumoro {

MessagesManager& MessagesManager::sharedManager() {
    static auto* instance = new MessagesManager();
    return *instance;
}

void MessagesManager::SVsetMessage(const std::shared_ptr<TL_localMessage>& message) {
    if (message) add({message});
}

void MessagesManager::save(const Ptr& message) {
    if (message->randomId != 0) randomIds_[message->randomId] = message;
}

std::shared_ptr<TL_localMessage> MessagesManager::findWithRandomId(int64_t randomId) const {
    std::shared_ptr<TL_localMessage> found;
    ASQueue::dispatchOnStageQueue(
        [&] {
            auto at = randomIds_.find(randomId);
            if (at == randomIds_.end()) return;
            found = at->second.lock();
            // Only a message still held counts: a replaced or removed one is gone.
            if (found && heldUnder(found->n_id) != found) found.reset();
        },
        true);
    return found;
}

int32_t MessagesManager::unreadCount() const {
    int32_t count = 0;
    ASQueue::dispatchOnStageQueue([&] { count = unreadCount_; }, true);
    return count;
}

void MessagesManager::setUnreadCount(int32_t count) {
    ASQueue::dispatchOnStageQueue([this, count] { unreadCount_ = std::max(0, count); });
}

void MessagesManager::addUnreadCount(int32_t delta) {
    ASQueue::dispatchOnStageQueue([this, delta] { unreadCount_ = std::max(0, unreadCount_ + delta); });
}

void MessagesManager::dropped() {
    randomIds_.clear();
    unreadCount_ = 0;
}

}  // namespace lumoro
