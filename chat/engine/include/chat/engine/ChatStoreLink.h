#pragma once
// What the chat engine needs of the chat store. The chat store implements
// it; until one is installed (ChatEngine::install) writes go nowhere and
// reads find nothing. Writes are queued on the store's own queue and return
// at once; `selectConversation` answers synchronously. Any thread may call.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/engine/Destructor.h"
#include "schema/Schema.h"

namespace lumoro {

using BlockedList = std::vector<std::shared_ptr<TL_contactBlocked>>;

class ChatStoreLink {
public:
    virtual ~ChatStoreLink() = default;

    // Inserts or replaces the message row (a server id first drops the row
    // of the message's local id).
    virtual void insertMessage(const std::shared_ptr<TL_localMessage>& message) = 0;
    // Inserts or replaces the list's row with its blob, title and date.
    virtual void insertBroadcast(const std::shared_ptr<TL_broadcast>& broadcast) = 0;
    // Inserts or replaces the dialog's row; a record the dialog list would
    // not show (`isAddToList` false) is not written.
    virtual void updateDialog(const std::shared_ptr<TL_conversation>& dialog) = 0;
    // The stored dialog of the peer, or null.
    virtual std::shared_ptr<TL_conversation> selectConversation(const SVPeer& peer) = 0;

    // Blocked-user rows (user id, date): insert or replace, delete by user
    // id, and read all (the completion runs on the main queue).
    virtual void insertBlockedUsers(const BlockedList& users) = 0;
    virtual void deleteBlockedUsers(const BlockedList& users) = 0;
    virtual void blockedList(std::function<void(BlockedList)> completion) = 0;

    // What the caches write and read back. Until a store overrides them
    // writes go nowhere and reads answer nothing.
    virtual void insertMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages,
                                std::function<void()> completion) {
        (void)messages;
        (void)completion;
    }
    virtual void insertChats(const std::vector<std::shared_ptr<SVChat>>& chats, std::function<void(bool)> completion) {
        (void)chats;
        (void)completion;
    }
    virtual void insertUsers(const std::vector<std::shared_ptr<SVUser>>& users, std::function<void(bool)> completion) {
        (void)users;
        (void)completion;
    }
    // The user's status row only.
    virtual void updateLastSeen(const std::shared_ptr<SVUser>& user) { (void)user; }
    // The newest stored message of the peer, or null (the completion on the main queue).
    virtual void lastMessageForPeer(const SVPeer& peer, std::function<void(std::shared_ptr<TL_localMessage>)> completion) {
        (void)peer;
        if (completion) completion(nullptr);
    }
    // Every stored full chat (the completion on the main queue).
    virtual void fullChats(std::function<void(std::vector<std::shared_ptr<SVChatFull>>)> completion) {
        (void)completion;
    }
    // Replaces the chat's stored full information (the completion on the main queue).
    virtual void insertFullChat(const std::shared_ptr<SVChatFull>& chat, std::function<void()> completion) {
        (void)chat;
        (void)completion;
    }

    // What the dialogs, the messages and the self-destruct timers change in
    // the store. Completions run on the main queue; until a store overrides
    // them nothing is written and no completion runs.
    using MessageList = std::vector<std::shared_ptr<TL_localMessage>>;
    // The stored messages of those ids (or random ids), newest first.
    virtual void messagesForIds(const std::vector<int64_t>& ids, bool random, bool sync,
                                std::function<void(MessageList)> completion) {
        (void)ids, (void)random, (void)sync, (void)completion;
    }
    virtual void markMessagesAsRead(const std::vector<int32_t>& ids, std::function<void(bool)> completion) {
        (void)ids, (void)completion;
    }
    virtual void markAllInDialog(const TL_conversation& dialog) { (void)dialog; }
    virtual void deleteMessages(const std::vector<int32_t>& ids, std::function<void(bool)> completion) {
        (void)ids, (void)completion;
    }
    virtual void deleteMessagesWithRandomIds(const std::vector<int64_t>& randomIds,
                                             std::function<void(bool)> completion) {
        (void)randomIds, (void)completion;
    }
    // The dialog's messages, media and self-destruct rows.
    virtual void deleteMessagesInDialog(const TL_conversation& dialog, std::function<void()> completion) {
        (void)dialog, (void)completion;
    }
    // The dialog with everything that belongs to it.
    virtual void deleteDialog(const TL_conversation& dialog, std::function<void()> completion) {
        (void)dialog, (void)completion;
    }
    // The message's photo or document in the media index.
    virtual void insertMedia(const std::shared_ptr<TL_localMessage>& message) { (void)message; }
    // Self-destruct timers: one row per record; all of them, highest max_id first.
    virtual void insertDestructor(const Destructor& destructor) { (void)destructor; }
    virtual void selfDestructors(std::function<void(std::vector<Destructor>)> completion) { (void)completion; }
    // Deletes the self-destructing messages whose time has passed (with their media).
    virtual void deleteExpiredMessages(std::function<void()> completion) { (void)completion; }

    // The files table: the record of a file already uploaded, by its
    // fingerprint (synchronous; null when none), and recording one.
    virtual std::shared_ptr<TLObject> fileInfoByPathHash(const std::string& hash) {
        (void)hash;
        return nullptr;
    }
    virtual void setFileInfo(const std::shared_ptr<TLObject>& fileInfo, const std::string& hash) {
        (void)fileInfo, (void)hash;
    }
};

}  // namespace lumoro
