#pragma once
// The users the signed-in user has blocked: kept on the stage queue (writes
// queued, reads waiting for the queue, so the main thread may ask), backed
// by the chat store's blocked-users rows, announced with USER_BLOCK {"user"}.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "chat/engine/ChatStoreLink.h"
#include "chat/engine/SharedManager.h"
#include "schema/Schema.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class BlockedUsersManager : public SharedManager<TL_contactBlocked> {
public:
    static BlockedUsersManager& sharedManager();
    // A list of its own (tests; the application uses the shared one).
    BlockedUsersManager() = default;
    ~BlockedUsersManager() override { settle(); }

    // `all`, `find` (by user id) and `add` (kept, not stored) are the base's.
    bool isBlocked(int32_t userId) const { return find(userId) != nullptr; }

    // Applies one block (a record of now, stored, replacing any earlier) or
    // unblock (the record's row deleted) and posts USER_BLOCK with the record
    // added or removed; unblocking a user not in the list changes nothing.
    void updateBlocked(int32_t userId, bool isBlocked);

    // The block and unblock actions answer once. An unknown user ends at
    // once with false; for a known user the request goes to the carrier,
    // whose yes applies the change (stored, USER_BLOCK) before the answer.
    // Without a carrier the action fails at once: nothing changes.
    using Completion = std::function<void(bool)>;
    using Carrier = std::function<void(bool block, std::shared_ptr<TLApiObject> request, Completion answer)>;
    // Main thread, before the actions.
    void setCarrier(Carrier carrier) { carrier_ = std::move(carrier); }
    UnsetLinks missing() const;
    void block(int32_t userId, Completion completion);
    void unblock(int32_t userId, Completion completion);
    void block(bool blocked, int32_t userId, Completion completion);

    // Loads the list from the store once a whole list was received before
    // (settings flag); otherwise asks for the first page, which this client
    // cannot send.
    void remoteLoad();
    // Takes a whole received list: replaces the kept one, stores it and
    // records that the list is known.
    void compleRemoteLoad(const BlockedList& records);

protected:
    KeyOf defaultKey() const override {
        return [](const TL_contactBlocked& record) { return static_cast<int64_t>(record.user_id); };
    }

private:
    Carrier carrier_;
};

}  // namespace lumoro
