#pragma once
// Group chats and secret chats by id, one key space, on the stage queue. A
// chat already held takes the new values in place and announces what a view
// shows of it (CHAT_UPDATE_PHOTO, CHAT_UPDATE_TITLE, CHAT_UPDATE_TYPE, each
// with "chat": the held object), so the held object is never replaced.

#include <memory>
#include <vector>

#include "chat/engine/SharedManager.h"
#include "schema/Schema.h"

namespace lumoro {

class ChatsManager : public SharedManager<TLObject> {
public:
    static ChatsManager& sharedManager();
    ChatsManager() = default;
    ~ChatsManager() override { settle(); }

    using SharedManager<TLObject>::add;
    void add(const List& chats, KeyOf keyOf) override;

    // Waiting lookups of one kind.
    std::shared_ptr<SVChat> findChat(int32_t chatId) const;
    std::shared_ptr<SVEncryptedChat> findEncryptedChat(int32_t chatId) const;
    // Waiting: the held secret chats of the established kind, in list order.
    std::vector<std::shared_ptr<SVEncryptedChat>> secretChats() const;

protected:
    KeyOf defaultKey() const override;

private:
    void mergeChat(const std::shared_ptr<SVChat>& chat, int64_t key);
    void mergeSecretChat(const std::shared_ptr<SVEncryptedChat>& chat, int64_t key);
};

}  // namespace lumoro
