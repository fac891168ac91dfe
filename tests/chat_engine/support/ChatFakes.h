/*
 * Engine calls land in memory: writes are appended to public containers, and lookups answer from
 * maps that a test fills beforehand. RecordingStore and FakeModel each own one mutex, which their
 * inline methods take for every access, so calls from the stage queue and from the test thread do
 * not collide. The fixture creates both objects anew for each test, which means nothing recorded
 * carries over. Work on the stage queue finishes later than the call that queued it, so a test
 * calls drainStageQueue before it looks at what was recorded.
 */
#pragma once
// Recording stand-ins for the chat store and the chat model's owners, an
// event recorder for the bus, and a fixture that installs them with a fixed
// clock and call id.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chat/engine/ChatEngine.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"

namespace chattest {

using namespace lumoro;

class RecordingStore : public ChatStoreLink {
public:
    void insertMessage(const std::shared_ptr<TL_localMessage>& message) override {
        // The containers are public, so this lock covers only access through the methods. A test
        // that reads a vector directly must hold the mutex itself or know that no other thread is
        // still writing.
        std::lock_guard lock(mutex);
        messages.push_back(message);
    }
    void insertBroadcast(const std::shared_ptr<TL_broadcast>& broadcast) override {
        std::lock_guard lock(mutex);
        broadcasts.push_back(broadcast);
    }
    void updateDialog(const std::shared_ptr<TL_conversation>& dialog) override {
        std::lock_guard lock(mutex);
        dialogs.push_back(dialog);
    }
    std::shared_ptr<TL_conversation> selectConversation(const SVPeer& peer) override;
    void insertBlockedUsers(const BlockedList& users) override {
        std::lock_guard lock(mutex);
        // Assignment by key replaces the date of a user who is already present: writing user 5
        // with date 10 and then with date 20 leaves the single row 5 to 20. The counter below
        // rises once per call, whatever the length of the list.
        for (const auto& user : users) blockedRows[user->user_id] = user->date;
        ++blockedWrites;
    }
    void deleteBlockedUsers(const BlockedList& users) override {
        std::lock_guard lock(mutex);
        // Erasing an id that has no row does nothing, yet the call still counts in blockedDeletes.
        for (const auto& user : users) blockedRows.erase(user->user_id);
        ++blockedDeletes;
    }
    void blockedList(std::function<void(BlockedList)> completion) override;
    // The completion has no name and is not called, so code that continues from it will not go on
    // with this store. The same holds for insertChats and insertFullChat.
    void insertUsers(const std::vector<std::shared_ptr<SVUser>>& written, std::function<void(bool)>) override {
        std::lock_guard lock(mutex);
        // Ids are appended without a check for duplicates, so a user written twice appears twice,
        // in the order of the writes.
        for (const auto& user : written) users.push_back(user->n_id);
    }
    void updateLastSeen(const std::shared_ptr<SVUser>& user) override {
        std::lock_guard lock(mutex);
        lastSeenWrites.push_back(user->n_id);
    }
    void insertChats(const std::vector<std::shared_ptr<SVChat>>& written, std::function<void(bool)>) override {
        std::lock_guard lock(mutex);
        for (const auto& chat : written) chats.push_back(chat->n_id);
    }
    void insertFullChat(const std::shared_ptr<SVChatFull>& chat, std::function<void()>) override {
        std::lock_guard lock(mutex);
        fullChats.push_back(chat);
    }

    std::mutex mutex;
    std::vector<std::shared_ptr<TL_localMessage>> messages;
    std::vector<std::shared_ptr<TL_broadcast>> broadcasts;
    std::vector<std::shared_ptr<TL_conversation>> dialogs;
    std::map<int32_t, std::shared_ptr<TL_conversation>> storedDialogs;  // by peer id
    std::vector<int32_t> selectedPeers;
    std::vector<int32_t> users;           // ids of the users written
    std::vector<int32_t> lastSeenWrites;  // ids of the status rows written
    std::vector<int32_t> chats;           // ids of the chats written
    std::vector<std::shared_ptr<SVChatFull>> fullChats;
    std::map<int32_t, int32_t> blockedRows;  // user id to date
    int blockedWrites = 0;
    int blockedDeletes = 0;
};

class FakeModel : public ChatModelLink {
public:
    std::shared_ptr<TL_conversation> find(int32_t peerId) override;
    void add(const std::shared_ptr<TL_conversation>& dialog) override;
    std::shared_ptr<TL_conversation> createDialogForMessage(const std::shared_ptr<SVMessage>& message) override;
    // Only the message is kept; a test cannot learn from topUpdates which values the two flags
    // had.
    void updateTop(const std::shared_ptr<TL_localMessage>& message, bool needUpdate, bool update_real_date) override {
        std::lock_guard lock(mutex);
        topUpdates.push_back(message);
    }
    void SVsetMessage(const std::shared_ptr<TL_localMessage>& message) override {
        std::lock_guard lock(mutex);
        cachedMessages.push_back(message);
    }
    // An unknown id gives nullptr, as in the other lookups that go through lookUp.
    std::shared_ptr<SVUser> findUser(int32_t userId) override { return lookUp(users, userId); }
    std::string fullName(const SVUser& user) override { return user.first_name + " " + user.last_name; }
    // The "~" and the missing first name make the two name forms distinguishable: for Ann Lee,
    // fullName gives "Ann Lee" and this gives "~Lee", so an expected text shows which of them was
    // used.
    std::string dialogFullName(const SVUser& user) override { return "~" + user.last_name; }
    std::shared_ptr<SVInputUser> inputUser(const SVUser& user) override {
        return TL_inputUserContact::create(user.n_id);
    }
    std::shared_ptr<SVChat> findChat(int32_t chatId) override { return lookUp(chats, chatId); }
    std::shared_ptr<SVEncryptedChat> findEncryptedChat(int32_t chatId) override { return lookUp(secretChats, chatId); }
    // A chat without an entry gives -1, which keeps it apart from a chat whose stored count is 0.
    int32_t getOnlineCount(int32_t chatId) override {
        std::lock_guard lock(mutex);
        auto found = online.find(chatId);
        return found == online.end() ? -1 : found->second;
    }
    std::shared_ptr<TL_broadcast> findBroadcast(int32_t id) override { return lookUp(broadcastLists, id); }
    // An absent entry gives nullopt rather than a number, so a stored state of 0 remains a real
    // answer.
    std::optional<int32_t> secretChatState(int32_t chatId) override {
        std::lock_guard lock(mutex);
        auto found = keyStates.find(chatId);
        if (found == keyStates.end()) return std::nullopt;
        return found->second;
    }
    void showUserInfoWithUserId(int32_t userId) override {
        std::lock_guard lock(mutex);
        shownUsers.push_back(userId);
    }

    std::shared_ptr<SVUser> addUser(int32_t id, std::string first, std::string last);

    // Takes the mutex itself, and std::mutex is not recursive, so it must not be called with the
    // lock already held. The result has to be able to hold nullptr, which is why the integer maps
    // online and keyStates have lookups of their own.
    template <typename Map>
    typename Map::mapped_type lookUp(const Map& map, int32_t key) {
        std::lock_guard lock(mutex);
        auto found = map.find(key);
        return found == map.end() ? nullptr : found->second;
    }

    std::mutex mutex;
    std::map<int32_t, std::shared_ptr<TL_conversation>> dialogs;
    std::map<int32_t, std::shared_ptr<SVUser>> users;
    std::map<int32_t, std::shared_ptr<SVChat>> chats;
    std::map<int32_t, std::shared_ptr<SVEncryptedChat>> secretChats;
    std::map<int32_t, std::shared_ptr<TL_broadcast>> broadcastLists;
    std::map<int32_t, int32_t> online;
    std::map<int32_t, int32_t> keyStates;
    std::vector<std::shared_ptr<TL_conversation>> added;
    std::vector<std::shared_ptr<TL_conversation>> created;
    std::vector<std::shared_ptr<TL_localMessage>> topUpdates;
    std::vector<std::shared_ptr<TL_localMessage>> cachedMessages;
    std::vector<int32_t> shownUsers;
};

// A string table of given texts.
class MapTable : public LocalizedStringTable {
public:
    using Texts = std::map<std::string, std::string>;
    explicit MapTable(Texts texts) : texts_(std::move(texts)) {}
    // A missing key gives nullopt, while a key stored with an empty text gives that empty text.
    std::optional<std::string> text(const std::string& key) const override {
        auto found = texts_.find(key);
        if (found == texts_.end()) return std::nullopt;
        return found->second;
    }

private:
    Texts texts_;
};

// Records the bus events of one name, with whether each ran on the main thread.
class EventRecorder {
public:
    explicit EventRecorder(const std::string& name);
    ~EventRecorder();
    size_t count() const;
    std::vector<NotificationEvent> events() const;
    bool allOnMainThread() const;

private:
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    // Mutable so that const members such as count() are able to lock it.
    mutable std::mutex mutex_;
    std::vector<NotificationEvent> events_;
    bool offMain_ = false;
};

class ChatEngineTest : public ::testing::Test {
protected:
    static constexpr int32_t kNow = 1700000000;
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
    std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
    // Atomic, so a test may move the time while another thread reads it.
    std::atomic<int32_t> now{kNow};
    std::string callId = "8001";
};

// Waits until the stage queue has run everything queued before the call.
void drainStageQueue();

}  // namespace chattest
