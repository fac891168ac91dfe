#pragma once
// The local messages by id, with an index by random id, and the total of
// unread messages, all on the stage queue. Its `drop` (the account's logout)
// empties the index and the total too.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "chat/engine/SharedManager.h"
#include "schema/Schema.h"

namespace lumoro {

class MessagesManager : public SharedManager<TL_localMessage> {
public:
    static MessagesManager& sharedManager();
    MessagesManager() = default;
    ~MessagesManager() override { settle(); }

    // Queued: files one message under its id (and its random id).
    void SVsetMessage(const std::shared_ptr<TL_localMessage>& message);
    // Waiting: the held message of that random id, or null.
    std::shared_ptr<TL_localMessage> findWithRandomId(int64_t randomId) const;

    // The total of unread messages, kept on the stage queue whichever thread
    // asks; it never goes below 0.
    int32_t unreadCount() const;
    void setUnreadCount(int32_t count);
    void addUnreadCount(int32_t delta);

protected:
    void save(const Ptr& message) override;
    void dropped() override;

private:
    std::unordered_map<int64_t, std::weak_ptr<TL_localMessage>> randomIds_;  // stage queue
    int32_t unreadCount_ = 0;                                                // stage queue
};

}  // namespace lumoro
