/*
 * Lets a test run a loader from end to end: open() builds one from links(), the screen turns
 * stored messages into items, file() pushes items through the loader, and the shared delegate and
 * senders note the outcome. Loader work passes from the stage queue to the main queue, so settle()
 * has to run before results are read. Kind caches, the engine's links and the managers are shared
 * beyond one test, which is why SetUp and TearDown reset them in a fixed order.
 */
#pragma once
// The history loaders over a real chat store file: plain items of schema and
// service messages, a screen that makes them, a delegate and a sender link
// that record what they hear and on which queue, and helpers that let the
// stage queue and the main queue run dry.

#include <mutex>
#include <string>
#include <vector>

#include "ChatStoreFixture.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/SharedManager.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/store/HistoryFilters.h"

namespace chatstoretest {

inline constexpr int32_t kOpenUser = 42;
inline constexpr int32_t kOtherUser = 43;

// Holds either a schema message or a service message; the other pointer stays null. Code that
// handles both sorts must test message() before using it.
class TestItem : public HistoryItem {
public:
    explicit TestItem(std::shared_ptr<SVMessage> message) : message_(std::move(message)) {}
    explicit TestItem(lumMessage message) : message1_(std::make_shared<lumMessage>(std::move(message))) {}
    std::shared_ptr<SVMessage> message() const override { return message_; }
    std::shared_ptr<const lumMessage> message1() const override { return message1_; }
    void setLumUser(std::shared_ptr<const DirectoryUserRecord> user) override { lumUser = std::move(user); }

    std::shared_ptr<const DirectoryUserRecord> lumUser;
    // Set by RecordingSenders when it attaches a sender and read back by its hasSender(), so the
    // mark travels with the item and not with the link.
    bool hasSender = false;

private:
    std::shared_ptr<SVMessage> message_;
    std::shared_ptr<lumMessage> message1_;
};

inline std::shared_ptr<TestItem> itemOf(std::shared_ptr<SVMessage> message) {
    return std::make_shared<TestItem>(std::move(message));
}

class Person : public DirectoryUserRecord {
public:
    explicit Person(std::string id) : id_(std::move(id)) {}
    std::string lumUserId() const override { return id_; }

private:
    std::string id_;
};

// Makes one item per message in the order given, which lets a test match items to messages by
// position.
class TestScreen : public HistoryScreen {
public:
    HistoryItems messageTableItemsFromMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages) override {
        // Counts calls, not messages: a batch of three adds 1.
        ++built;
        HistoryItems items;
        for (const auto& message : messages) items.push_back(itemOf(message));
        return items;
    }
    HistoryItems messageTableItemsFromMessages1(const std::vector<lumMessage>& messages) override {
        ++built;
        HistoryItems items;
        for (const auto& message : messages) items.push_back(std::make_shared<TestItem>(message));
        return items;
    }
    // Gives the same answer for whichever conversation is asked about, and no value until a test
    // sets groupUuid.
    std::optional<std::string> conferenceGroupUuid(const TL_conversation&) const override { return groupUuid; }
    void updateLoading() override { ++loadingUpdates; }

    std::optional<std::string> groupUuid;
    // Atomic, like the counter below, so that a queue's thread can raise them while the test's
    // thread reads.
    std::atomic<int> built{0};
    std::atomic<int> loadingUpdates{0};
};

class TestDirectory : public DirectoryLookup {
public:
    // Every number resolves, to a person whose id is the number itself, so a lookup here does not
    // come back empty.
    std::shared_ptr<const DirectoryUserRecord> getUserInfo(const std::string& number) override {
        return std::make_shared<Person>(number);
    }
};

// One delegate call: its name, what it carried and where it ran.
struct DelegateCall {
    // Fields a call does not carry keep their defaults, so position 0 or an empty list is
    // meaningful only for the calls that set it.
    std::string name;
    HistoryItems items;
    int64_t position = 0;
    HistoryRange range;
    bool itsSelf = false;
    std::vector<int32_t> ids;
    bool onMain = false;
    bool onStage = false;
};

// Each method packs its arguments into a DelegateCall and passes it to record(), the one place
// that notes the queue and appends under the lock.
class RecordingDelegate : public MessagesDelegate {
public:
    void receivedMessage(const HistoryItemPtr& item, int32_t position, bool itsSelf) override {
        DelegateCall call = named("receivedMessage");
        call.items = {item};
        call.position = position;
        call.itsSelf = itsSelf;
        record(call);
    }
    void deleteMessages(const std::vector<int32_t>& ids) override {
        DelegateCall call = named("deleteMessages");
        call.ids = ids;
        record(call);
    }
    void flushMessages() override { record(named("flushMessages")); }
    void receivedMessageList(const HistoryItems& items, HistoryRange range, bool itsSelf) override {
        DelegateCall call = named("receivedMessageList");
        call.items = items;
        call.range = range;
        call.itsSelf = itsSelf;
        record(call);
    }
    void didAddIgnoredMessages(const HistoryItems& items) override {
        DelegateCall call = named("didAddIgnoredMessages");
        call.items = items;
        record(call);
    }

    // Returns a copy made under the lock, so a test can walk the list while further calls come in.
    std::vector<DelegateCall> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    size_t count() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

private:
    static DelegateCall named(const char* name) {
        DelegateCall call;
        call.name = name;
        return call;
    }
    void record(DelegateCall call) {
        // Runs on the caller's own thread, so the flags tell where the loader made the call. Both
        // are false if it came from neither queue.
        call.onMain = ASQueue::mainQueue().isCurrentQueue();
        call.onStage = ASQueue::globalQueue().isCurrentQueue();
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::mutex mutex_;
    std::vector<DelegateCall> calls_;
};

// The senders as plain records: "sender <id> <state> <started>" and
// "forward <id> <id>...", in the order they were made.
class RecordingSenders : public HistorySenders {
public:
    // An item of another class is reported as having no sender, where the attach methods below
    // cast without a check and so need TestItems.
    bool hasSender(const HistoryItem& item) const override {
        auto test = dynamic_cast<const TestItem*>(&item);
        return test && test->hasSender;
    }
    void attachSender(const HistoryItemPtr& item, int32_t state, bool start) override {
        // Item 7 with state 1 and start true is noted as "sender 7 1 started". The id is read
        // through message(), so the item must hold a schema message.
        made.push_back("sender " + std::to_string(item->message()->n_id) + " " + std::to_string(state) +
                       (start ? " started" : ""));
        std::static_pointer_cast<TestItem>(item)->hasSender = true;
    }
    void attachForwardSender(const HistoryItems& group) override {
        // A whole group makes one entry: items 3 and 4 give "forward 3 4", and both are then
        // marked as having a sender.
        std::string text = "forward";
        for (const auto& item : group) {
            text += " " + std::to_string(item->message()->n_id);
            std::static_pointer_cast<TestItem>(item)->hasSender = true;
        }
        made.push_back(text);
    }
    // Listening and starting do nothing, so an attached sender makes no progress by itself and
    // reports nothing back to the loader.
    void listen(const HistoryItemPtr&, std::weak_ptr<ChatHistoryController>) override {}
    void start(const HistoryItemPtr&) override {}
    std::shared_ptr<TL_conversation> senderDialog(const HistoryItem&) const override { return dialog; }

    std::vector<std::string> made;
    std::shared_ptr<TL_conversation> dialog;  // every item's sender's dialog
};

class HistoryLoaderTest : public ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        ChatEngine::start();
        // The empty deleter makes this a non-owning pointer. The fixture's `store` keeps
        // ownership, and a normal deleter would destroy the store a second time.
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(store.get(), [](ChatStoreLink*) {}),
                            std::make_shared<ChatManagersLink>());
        // Begins from empty loader state, whatever ran before in the same process.
        ChatHistoryController::dropAll();
    }
    void TearDown() override {
        // Loaders are dropped first, and settle() then lets their queued work finish while the
        // store and the engine's links still exist. The shared managers follow with a second
        // settle(), and only after that are the links removed and the store closed by the base
        // class.
        for (auto& loader : loaders) loader->drop(false);
        loaders.clear();
        settle();
        ChatHistoryController::dropAll();
        DroppableManager::dropAll();
        settle();
        ChatEngine::install(nullptr, nullptr);
        ChatStoreTest::TearDown();
    }

    HistoryLinks links() {
        HistoryLinks made;
        made.screen = screen;
        made.directory = std::make_shared<TestDirectory>();
        made.senders = senders;
        made.storage = store.get();
        // Captures the fixture and, above, a raw store pointer, so no loader may outlive the test;
        // TearDown empties `loaders` for that reason.
        made.playSentMessage = [this] { ++sentSounds; };
        return made;
    }
    // Only the peer, top message, mark and mark date vary. Unread is 0, the date is kNow and the
    // notification settings are null.
    static std::shared_ptr<TL_conversation> dialogWith(int32_t user, int32_t top = 0, int32_t mark = 0,
                                                       int32_t markDate = 0) {
        return TL_conversation::create(TL_peerUser::create(user), top, 0, kNow, nullptr, mark, 0, markDate);
    }
    // A loader of the open user's conversation, heard by `delegate`.
    std::shared_ptr<ChatHistoryController> open(std::shared_ptr<TL_conversation> dialog,
                                                const HistoryFilterClass& kind = HistoryFilter::filterClass(),
                                                const std::string& party = "bob") {
        auto loader = ChatHistoryController::create1(std::move(dialog), std::make_shared<Person>(party), links(), kind);
        // All loaders of a test report to this one delegate, so with two open their calls end up
        // in a single list.
        loader->setDelegate(delegate);
        // Kept so that TearDown can drop each loader, even if the test lets go of its own pointer.
        loaders.push_back(loader);
        return loader;
    }
    // Files items as the loader does, on the stage queue.
    static HistoryItems file(ChatHistoryController& loader, const HistoryItems& items, bool isLates = true) {
        HistoryItems answer;
        // Waits for the block, so `answer` is filled before it is returned and the captured
        // references stay valid. It holds what filterAndAdd returned, which need not be all the
        // items passed in.
        ASQueue::dispatchOnStageQueue([&] { answer = loader.filterAndAdd(items, isLates); }, true);
        return answer;
    }
    // Counts the item list alone and leaves out the map by id, so an item counts once.
    static size_t cached(const HistoryFilterClass& kind) {
        size_t size = 0;
        ASQueue::dispatchOnStageQueue([&] { size = kind.messageItems().size(); }, true);
        return size;
    }
    static bool cachedIn(const HistoryFilterClass& kind, const HistoryItemPtr& item) {
        bool found = false;
        ASQueue::dispatchOnStageQueue([&] {
            // Compares pointers, so another item with the same message id does not count as held.
            for (const auto& held : kind.messageItems()) found = found || held == item;
        }, true);
        return found;
    }
    // The stage queue has run what was queued, and so has the main queue
    // what the stage queue queued there.
    static void settle() {
        // One round drains the stage queue, then what it posted to the main queue. Main queue work
        // may queue stage work in turn, which the second round picks up; a longer chain needs
        // another settle().
        for (int round = 0; round < 2; ++round) {
            ASQueue::dispatchOnStageQueue([] {}, true);
            bool posted = false;
            plat::dispatchMain([&] { posted = true; });
            // The marker was posted last, so once it has run, everything queued on the main queue
            // before it has run too. On a timeout the assertion fails the test instead of letting
            // it hang.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return posted; }, 20));
        }
    }

    std::shared_ptr<TestScreen> screen = std::make_shared<TestScreen>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<RecordingSenders> senders = std::make_shared<RecordingSenders>();
    std::vector<std::shared_ptr<ChatHistoryController>> loaders;
    // Raised by the playSentMessage link, so a test can tell how many times the loader asked for
    // the sound.
    std::atomic<int> sentSounds{0};
};

// A text message of the open user at that date.
inline std::shared_ptr<TL_localMessage> messageAt(int32_t id, int32_t date, int32_t user = kOpenUser) {
    return textMessage(id, date, TL_peerUser::create(user));
}

}  // namespace chatstoretest
