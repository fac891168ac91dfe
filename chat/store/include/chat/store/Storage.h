#pragma once
// The chat store: the chat model's messages, dialogs, users, chats,
// contacts, secret chats, media, self-destruct timers, blocked users, tasks,
// broadcast lists and file records in the SQLite file "t70", with the
// key-value store "yap_store.db" beside it. Each signed-in account has the two
// files in a folder of its own, "<data>/Lumoro Phone/database/<account id>".
//
// Every statement runs on the serial queue of the current DatabaseQueue, in
// the order of the calls. Asynchronous operations return at once and call
// their completion (each may be null) on the main queue; the synchronous
// ones (updateState, fileInfoByPathHash, loadMessages, messageById,
// messagesForIds with sync, selectConversation, broadcastList) wait for the
// queue, or run inline when called on it. Objects passed in are read when
// the step runs. Values always reach SQL bound. Nothing is reported: a
// failed write leaves the rows as they were and still completes; a failed
// read gives an empty result. A row whose blob does not decode is left out
// of the result and logged. While no database is open (no signed-in
// account, a file that is no database) every operation does nothing:
// completions are not called and synchronous reads answer empty.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "chat/engine/ChatStoreLink.h"
#include "chat/engine/Destructor.h"
#include "chat/engine/TaskStoreLink.h"
#include "chat/store/DatabaseQueue.h"
#include "chat/store/KeyValueStore.h"
#include "chat/store/PreviewObject.h"
#include "chat/store/StoredTask.h"
#include "platform/core/UserDefaults.h"
#include "schema/Schema.h"

namespace lumoro {

class SecretStore;

using MessagePtr = std::shared_ptr<TL_localMessage>;
using MessageList = std::vector<MessagePtr>;
using DialogPtr = std::shared_ptr<TL_conversation>;
using DialogList = std::vector<DialogPtr>;
using ObjectList = std::vector<std::shared_ptr<TLObject>>;

// Where the store keeps its files and what it asks of its neighbours.
struct StorageSettings {
    // The folder of the account folders ("<data>/Lumoro Phone/database").
    std::filesystem::path databaseFolder;
    // The signed-in account's id (the session's call id); empty: none.
    std::function<std::string()> accountId;
    // "db_name", "kEmoji", "kInputTextForPeers".
    plat::UserDefaults* defaults = nullptr;
    // Run once when "db_name" is not "t70" yet (the settings archive's drop).
    std::function<void()> dropSettingsArchive;
    // Where the key of the key collections lives.
    KeyValueStore::SecretSource secrets;

    // The application's: the standard folders and defaults, the session's
    // call id, the settings archive, the default secret store.
    static StorageSettings standard();
};

class Storage : public ChatStoreLink, public TaskStoreLink {
public:
    static constexpr const char* kDatabaseName = "t70";
    static constexpr const char* kDbNameKey = "db_name";
    static constexpr const char* kEmojiKey = "kEmoji";
    static constexpr const char* kInputTextKey = "kInputTextForPeers";
    // destruct_time of a message that does not self-destruct (yet).
    static constexpr int32_t kNoDestructTime = 2147483647;
    static constexpr int kSearchPageSize = 50;

    using Completion = std::function<void()>;
    using FlagCompletion = std::function<void(bool)>;
    using MessagesCompletion = std::function<void(MessageList)>;
    using MessageCompletion = std::function<void(MessagePtr)>;
    using DialogsCompletion = std::function<void(DialogList dialogs, MessageList messages)>;

    // The shared store over StorageSettings::standard(), made on first use
    // (from any thread) and opened for the signed-in account.
    static Storage& manager();
    // The shared store's key-value store and account folder (see yapStore, folder).
    static std::shared_ptr<KeyValueStore> yap();
    static std::filesystem::path path();

    // Opens the database of the settings' account.
    explicit Storage(StorageSettings settings);
    ~Storage() override;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // --- The database file ---------------------------------------------
    // The account's folder, made (0700, with its parents) on every call;
    // empty while no account is signed in or its id is no folder name.
    std::filesystem::path folder() const;
    // A new queue on "<folder>/t70" replaces the current one, and the schema
    // (then the purge of expired self-destructing messages) is queued before
    // anything else; the completion runs on the main queue after it.
    void open(Completion completion = nullptr);
    // On the current queue: closes and deletes the file (with its "-wal" and
    // "-shm"), then opens a fresh one; the completion runs once its tables exist.
    void drop(Completion completion = nullptr);
    // Opens the files of the account the settings name now, when it is not
    // the one open (a login of another account); the other account's files stay.
    void accountChanged(Completion completion = nullptr);
    // The current queue, or null while none is open.
    std::shared_ptr<DatabaseQueue> queue() const;
    // The account's key-value store, opened on first use; null while no
    // account is signed in or the file cannot be opened.
    std::shared_ptr<KeyValueStore> yapStore();
    // The secret store its settings name (the key collections' key is kept there); null without one.
    std::shared_ptr<SecretStore> secretStore() const { return settings_.secrets ? settings_.secrets() : nullptr; }

    // --- Small keyed values (user defaults) ----------------------------
    plat::Value emoji() const;                         // an array, empty when none
    void saveEmoji(const plat::Value& emoji);          // null: nothing happens
    plat::Value inputTextForPeers() const;             // an object, empty when none
    void saveInputTextForPeers(const plat::Value& texts);  // null: nothing happens

    // --- Update state and file records ---------------------------------
    std::optional<SVUpdateState> updateState();
    void saveUpdateState(const std::optional<SVUpdateState>& state);
    std::shared_ptr<TLObject> fileInfoByPathHash(const std::string& hash) override;
    void findFileInfoByPathHash(const std::string& hash,
                                std::function<void(bool found, std::shared_ptr<TLObject>)> completion);
    void setFileInfo(const std::shared_ptr<TLObject>& fileInfo, const std::string& hash) override;

    // --- Messages --------------------------------------------------------
    // Pages of a peer's messages that have not expired and share a bit with
    // the mask. By id: with `next` and a max id other than 0 and INT32_MIN,
    // ids below it newest first; with `next` and 0 (or INT32_MIN), the newest;
    // without `next`, ids above it oldest first.
    void messages(const SVPeer& peer, int32_t maxId, int32_t limit, bool next, int32_t filterMask,
                  MessagesCompletion completion);
    // By date (waiting; the completion runs on the caller's thread before the
    // return): the reference date is maxDate, else the date of message
    // localMaxId, else now; with `next` dates at or before it newest first,
    // without later ones oldest first.
    void loadMessages(int32_t peerId, int32_t localMaxId, int32_t limit, bool next, int32_t maxDate,
                      int32_t filterMask, const MessagesCompletion& completion);
    MessagePtr messageById(int32_t messageId);
    // By n_id, or by random_id when `random`; newest first. With `sync` the
    // call waits and the completion runs on the store's queue.
    void messagesForIds(const std::vector<int64_t>& ids, bool random, bool sync, MessagesCompletion completion) override;
    // The newest message of the peer that has not expired (the greater id at equal dates).
    void lastMessageForPeer(const SVPeer& peer, MessageCompletion completion) override;
    void updateTopMessage(const TL_conversation& dialog, FlagCompletion completion);
    // Writing messages: their rows are read on the calling thread, which owns
    // them; the database queue never reads a message another thread changes.
    void updateMessages(const MessageList& messages);
    void insertMessage(const MessagePtr& message, Completion completion);
    // One transaction; a message with a server id first drops its local id's row.
    void insertMessages(const MessageList& messages, Completion completion) override;
    void markMessagesAsRead(const std::vector<int32_t>& ids, FlagCompletion completion) override;
    void markAllInDialog(const TL_conversation& dialog) override;
    void deleteMessagesWithRandomIds(const std::vector<int64_t>& randomIds, FlagCompletion completion) override;
    void deleteMessages(const std::vector<int32_t>& ids, FlagCompletion completion) override;
    void deleteMessagesInDialog(const TL_conversation& dialog, Completion completion) override;
    // The self-destructing messages whose time has passed, with their media.
    void deleteExpiredMessages(Completion completion) override;
    // The messages whose text holds `text` ignoring case, newest first, 50 a
    // page from `offset`; expired messages left out. The answer comes on the
    // main queue, or through `answerOn` (the queue that handles it next).
    void searchMessagesBySearchString(const std::string& text, int32_t offset,
                                      std::function<void(int32_t count, MessageList)> completion);
    void searchMessagesBySearchString(const std::string& text, int32_t offset,
                                      std::function<void(int32_t count, MessageList)> completion,
                                      std::function<void(std::function<void()>)> answerOn);
    // The same page, waiting: the caller's thread takes the queue's turn
    // itself while nothing is queued, or waits behind what is.
    MessageList messagesBySearchString(const std::string& text, int32_t offset);

    // --- Dialogs ---------------------------------------------------------
    // The rows are read on the calling thread, which owns the dialogs; a
    // record the dialog list would not show (`isAddToList` false) is not
    // written.
    void updateDialog(const DialogPtr& dialog) override;
    void insertDialogs(const DialogList& dialogs, FlagCompletion completion);
    void dialogsWithOffset(int32_t offset, int32_t limit, DialogsCompletion completion);
    // The flag and the text are not used.
    void searchDialogsByPeers(const std::vector<int32_t>& peerIds, bool needMessages, const std::string& searchString,
                              DialogsCompletion completion);
    void dialogByPeer(int32_t peerId, std::function<void(DialogPtr, MessagePtr)> completion);
    // Secret chats first, then chats.
    void loadChats(std::function<void(ObjectList)> completion);
    void insertChat(const std::shared_ptr<SVChat>& chat, FlagCompletion completion);
    // The dialog with its messages and media, and what belongs to its kind
    // only: a group chat's chat row, a secret chat's row and timers, a list's row.
    void deleteDialog(const TL_conversation& dialog, Completion completion) override;

    // --- Users, contacts, chats, sessions --------------------------------
    void insertChats(const std::vector<std::shared_ptr<SVChat>>& chats, FlagCompletion completion) override;
    void chats(std::function<void(std::vector<std::shared_ptr<SVChat>>)> completion);
    void users(std::function<void(std::vector<std::shared_ptr<SVUser>>)> completion);
    void insertUser(const std::shared_ptr<SVUser>& user, FlagCompletion completion);
    void insertUsers(const std::vector<std::shared_ptr<SVUser>>& users, FlagCompletion completion) override;
    void updateLastSeen(const std::shared_ptr<SVUser>& user) override;
    void insertContact(const std::shared_ptr<SVContact>& contact, Completion completion);
    void removeContact(const std::shared_ptr<SVContact>& contact, Completion completion);
    void replaceContacts(const std::vector<std::shared_ptr<SVContact>>& contacts, Completion completion);
    void insertContacst(const std::vector<std::shared_ptr<SVContact>>& contacts, Completion completion);
    void dropContacts(Completion completion);
    void contacts(std::function<void(std::vector<std::shared_ptr<SVContact>>)> completion);
    void insertSession(const Bytes& session, Completion completion);
    void sessions(std::function<void(std::vector<Bytes>)> completion);
    void destroySessions();
    void fullChats(std::function<void(std::vector<std::shared_ptr<SVChatFull>>)> completion) override;
    void insertFullChat(const std::shared_ptr<SVChatFull>& chatFull, Completion completion) override;
    // Not called when the chat has no row.
    void chatFull(int32_t chatId, std::function<void(std::shared_ptr<SVChatFull>)> completion);
    void insertImportedContacts(const std::vector<std::shared_ptr<TL_importedContact>>& contacts,
                                Completion completion);
    void importedContacts(std::function<void(std::map<int64_t, std::shared_ptr<TL_importedContact>>)> completion);

    // --- Media, profile photos, timers, secret chats ---------------------
    void insertEncryptedChat(const std::shared_ptr<SVEncryptedChat>& chat);
    void insertMedia(const MessagePtr& message) override;
    void insertUserProfilePhoto(int32_t userId, const std::shared_ptr<TLObject>& photo);
    void deleteLastUserProfilePhoto(int32_t userId);
    void media(const SVPeer& peer, std::function<void(std::vector<PreviewObject>)> completion);
    void pictures(int32_t userId, std::function<void(std::vector<PreviewObject>)> completion);
    void insertDestructor(const Destructor& destructor) override;
    // The timer in force for the message: the chat's greatest max_id not above it.
    void selfDestructorFor(int32_t chatId, int32_t maxId, std::function<void(std::optional<Destructor>)> completion);
    void selfDestructors(int32_t chatId, std::function<void(std::vector<Destructor>)> completion);
    void selfDestructors(std::function<void(std::vector<Destructor>)> completion) override;
    void updateDestructTime(int32_t time, const std::vector<int32_t>& messageIds);

    // --- Blocked users, tasks, broadcasts, conversation lookup -----------
    void insertBlockedUsers(const BlockedList& users) override;
    void deleteBlockedUsers(const BlockedList& users) override;
    void blockedList(std::function<void(BlockedList)> completion) override;
    void insertTask(const StoredTask& task) override;
    void removeTask(uint32_t taskId) override;
    // Only "ReadHistroryTask" rows become tasks; others are logged and deleted.
    void selectTasks(std::function<void(std::vector<StoredTask>)> completion) override;
    DialogPtr selectConversation(const SVPeer& peer) override;
    void insertBroadcast(const std::shared_ptr<TL_broadcast>& broadcast) override;
    void deleteBroadcast(const TL_broadcast& broadcast);
    std::vector<std::shared_ptr<TL_broadcast>> broadcastList();
    // The sum over all dialogs (0 for none; -1 when it cannot be read).
    void unreadCount(std::function<void(int32_t)> completion);

    // ChatStoreLink's form: no completion.
    void insertMessage(const MessagePtr& message) override { insertMessage(message, nullptr); }

private:
    // Runs `step` on the current queue (nothing while none is open).
    void async(DatabaseQueue::Block step);
    // Waits for `step`; false while no queue is open.
    bool sync(const DatabaseQueue::Block& step);
    void openFolder(const std::string& account, Completion completion);
    std::string validAccount() const;
    void noteDatabaseName();

    StorageSettings settings_;
    mutable std::mutex mutex_;
    std::string account_;  // of the open queue
    std::shared_ptr<DatabaseQueue> queue_;
    std::shared_ptr<KeyValueStore> yap_;
};

}  // namespace lumoro
