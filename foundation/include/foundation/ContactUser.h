#pragma once
// The chat user behind a chat contact. The least this needs of the chat
// engine is its stage queue and a lookup in its user cache; the engine's
// types implement the two interfaces below.

#include <cstdint>
#include <memory>

#include "platform/core/DispatchQueue.h"

namespace lumoro {

class ContactRecord {
public:
    virtual ~ContactRecord() = default;
    virtual int32_t user_id() const = 0;
};

template <class User>
class UserCacheAccess {
public:
    virtual ~UserCacheAccess() = default;
    // The queue the cache lives on.
    virtual plat::DispatchQueuePtr stageQueue() const = 0;
    // Runs on the stage queue; nullptr when the user is not cached.
    virtual std::shared_ptr<User> findUser(int32_t userId) const = 0;
};

// Looks the contact's user up synchronously on the stage queue (inline when
// already there). Must not be called from a task the stage queue waits for.
template <class User>
std::shared_ptr<User> userOfContact(const ContactRecord& contact, const UserCacheAccess<User>& cache) {
    std::shared_ptr<User> found;
    const int32_t userId = contact.user_id();
    auto queue = cache.stageQueue();
    if (!queue) return found;
    queue->sync([&] { found = cache.findUser(userId); });
    return found;
}

}  // namespace lumoro
