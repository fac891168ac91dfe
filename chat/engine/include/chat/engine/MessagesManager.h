#pragma once
// The local messages by id, with an index by random id, and the total of
// unread messages, all on the stage queue. Its `drop` (the account's logout)
// empties the index and the total too. It shows the total (launcher count
// and left column) and turns single messages into desktop notices; the
// conversion of received secret-chat messages is SecretMessageConverter's.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chat/engine/GlobalResponse.h"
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
    std::shared_ptr<TL_localMessage> localMessageForId(int32_t messageId) const { return find(messageId); }
    // Queued: files the message, then writes it to the chat store.
    void addMessage(const std::shared_ptr<TL_localMessage>& message);
    // Waiting: marks the held messages of the dialog read (and the stored
    // ones of its peer); the ids of those that were unread.
    std::vector<int32_t> markAllInDialog(const TL_conversation& dialog);

    // Queued: a desktop notice of the message, unless it is the account's
    // own or its dialog is muted. A secret chat's text is never shown.
    static void addAndUpdateMessage(const std::shared_ptr<TL_localMessage>& message);
    static void notifyMessage(const std::shared_ptr<TL_localMessage>& message, bool updateRealDate);
    // A response of one message with its users and chats: spread over the
    // caches and the store (proccessGlobalResponse), then announced. A
    // response without a message changes nothing.
    static void statedMessage(GlobalResponse& response);
    // A notice with these texts, no subtitle and no reply field.
    static void notifyConversation(int32_t peerId, const std::string& title, const std::string& text);

    // The total of unread messages, kept on the stage queue whichever thread
    // asks; it never goes below 0. Each change is shown on the main queue.
    int32_t unreadCount() const;
    void setUnreadCount(int32_t count);
    void addUnreadCount(int32_t delta);

protected:
    void save(const Ptr& message) override;
    void dropped() override;

private:
    void storeUnreadCount(int32_t count);

    std::unordered_map<int64_t, std::weak_ptr<TL_localMessage>> randomIds_;  // stage queue
    int32_t unreadCount_ = 0;                                                // stage queue
};

}  // namespace lumoro
