#include "telephony/PresenceHolders.h"

#include <map>
#include <mutex>

#include "platform/core/Log.h"

namespace lumoro {

struct PresenceHold::Book {
    struct Entry {
        size_t holders = 0;
        bool subscribed = false;
    };
    PresenceHolders::Subscribe subscribe;
    PresenceHolders::Unsubscribe unsubscribe;
    mutable std::mutex lock;
    std::map<std::string, Entry> entries;

    void release(const std::string& accountId) {
        bool drop = false;
        {
            std::lock_guard guard(lock);
            auto found = entries.find(accountId);
            if (found == entries.end()) return;
            if (--found->second.holders > 0) return;
            drop = found->second.subscribed;
            entries.erase(found);
        }
        if (drop && unsubscribe) unsubscribe(accountId);
    }
};

PresenceHold::~PresenceHold() {
    if (auto book = book_.lock()) book->release(accountId_);
}

PresenceHolders::PresenceHolders(Subscribe subscribe, Unsubscribe unsubscribe)
    : book_(std::make_shared<PresenceHold::Book>()) {
    book_->subscribe = std::move(subscribe);
    book_->unsubscribe = std::move(unsubscribe);
}

PresenceHolders::~PresenceHolders() = default;

PresenceHoldPtr PresenceHolders::hold(const std::string& accountId) {
    if (accountId.empty()) return nullptr;
    bool first = false;
    {
        std::lock_guard guard(book_->lock);
        auto& entry = book_->entries[accountId];
        ++entry.holders;
        first = !entry.subscribed;
        // Marked at once so that a hold made meanwhile on another thread does not subscribe twice.
        entry.subscribed = true;
    }
    PresenceHoldPtr held(new PresenceHold(book_, accountId));
    if (!first) return held;
    const int buddy = book_->subscribe ? book_->subscribe(accountId) : -1;
    if (buddy < 0) {
        LUM_LOG_INFO("presence of %s: the engine took no subscription (%d)", accountId.c_str(), buddy);
        std::lock_guard guard(book_->lock);
        if (auto found = book_->entries.find(accountId); found != book_->entries.end()) found->second.subscribed = false;
    }
    return held;
}

size_t PresenceHolders::holders(const std::string& accountId) const {
    std::lock_guard guard(book_->lock);
    auto found = book_->entries.find(accountId);
    return found == book_->entries.end() ? 0 : found->second.holders;
}

bool PresenceHolders::isSubscribed(const std::string& accountId) const {
    std::lock_guard guard(book_->lock);
    auto found = book_->entries.find(accountId);
    return found != book_->entries.end() && found->second.subscribed;
}

void PresenceHolders::forgetSubscriptions() {
    std::lock_guard guard(book_->lock);
    for (auto& [id, entry] : book_->entries) entry.subscribed = false;
}

}  // namespace lumoro
