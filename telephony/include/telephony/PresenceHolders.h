#pragma once
// Presence subscriptions shared by whoever shows an account's presence: one
// subscription per account id, made for its first holder and dropped when
// its last holder lets go. A holder is a `PresenceHold`; releasing it (or
// letting it go out of scope) gives up that one hold and no other, so two
// windows showing the same colleague never drop each other's subscription.
// Any thread; the subscribe and unsubscribe calls run on the caller's
// thread, outside the holders' lock.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lumoro {

class PresenceHolders;

class PresenceHold {
public:
    ~PresenceHold();
    PresenceHold(const PresenceHold&) = delete;
    PresenceHold& operator=(const PresenceHold&) = delete;
    const std::string& accountId() const { return accountId_; }

private:
    friend class PresenceHolders;
    struct Book;
    PresenceHold(std::weak_ptr<Book> book, std::string accountId)
        : book_(std::move(book)), accountId_(std::move(accountId)) {}
    std::weak_ptr<Book> book_;
    std::string accountId_;
};

using PresenceHoldPtr = std::shared_ptr<PresenceHold>;

class PresenceHolders {
public:
    // `subscribe` answers the engine's buddy index, or a negative value when
    // it refused; `unsubscribe` drops the account's subscription.
    using Subscribe = std::function<int(const std::string& accountId)>;
    using Unsubscribe = std::function<void(const std::string& accountId)>;

    PresenceHolders(Subscribe subscribe, Unsubscribe unsubscribe);
    ~PresenceHolders();
    PresenceHolders(const PresenceHolders&) = delete;
    PresenceHolders& operator=(const PresenceHolders&) = delete;

    // One more hold of the account's presence; the first subscribes (a refused
    // subscription is tried again by the next hold). None for an empty id.
    PresenceHoldPtr hold(const std::string& accountId);
    // Holds of the account still alive.
    size_t holders(const std::string& accountId) const;
    bool isSubscribed(const std::string& accountId) const;
    // Every subscription was dropped elsewhere (logout): the holds stay
    // counted, but none of them unsubscribes any more when it goes.
    void forgetSubscriptions();

private:
    std::shared_ptr<PresenceHold::Book> book_;
};

}  // namespace lumoro
