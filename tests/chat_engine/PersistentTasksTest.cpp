// Persistent tasks over a real chat store file: reading a conversation
// leaves one stored task for it, a restart runs it again with its own id, a
// peer without a dialog leaves nothing, and ids are drawn once each even
// from many threads.

#include <thread>

#include "ChatStoreFixture.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/OVTaskRequest.h"
#include "chat/engine/ReadHistroryTask.h"

namespace chatstoretest {
namespace {

// Runs read-history tasks against a real store file and compares three records of them: the
// in-memory task list, the rows in the tasks table and the id counter in the defaults. The engine
// and the task list are reached through static calls, so each test installs the fixture's store
// and defaults before it starts and takes them out again at the end. Helpers store a dialog, run a
// task through the queues and read the table; a restart is played by resetting the list and
// executing what the file holds.
class PersistentTasksTest : public ChatStoreTest {
protected:
    void SetUp() override {
        // The base goes first because the pointer borrowed below is taken from its store.
        ChatStoreTest::SetUp();
        // The fixture owns the store; the engine and the task list only borrow it.
        std::shared_ptr<Storage> borrowed(store.get(), [](Storage*) {});
        ChatEngine::install(borrowed, nullptr);
        OVTaskRequest::setStore(borrowed);
        OVTaskRequest::setDefaults(&defaults);
        OVTaskRequest::instance()->reset();
    }
    void TearDown() override {
        // Undone before the base tears down: the borrowed pointer has an empty deleter, so holding
        // it would not keep the store alive.
        OVTaskRequest::instance()->reset();
        OVTaskRequest::setStore(nullptr);
        OVTaskRequest::setDefaults(nullptr);
        ChatEngine::install(nullptr, nullptr);
        ChatStoreTest::TearDown();
    }

    // The dialog's top message is what a later read reports: a top of 120 becomes the request's
    // max_id of 120.
    void storeDialog(std::shared_ptr<SVPeer> peer, int32_t top) {
        auto dialog = TL_conversation::create(std::move(peer), top, 0, kNow, TL_peerNotifySettingsEmpty::create(), 0, 0, 0);
        EXPECT_TRUE(await<bool>([&](auto done) { store->insertDialogs({dialog}, done); }));
    }
    std::shared_ptr<ReadHistroryTask> readHistory(std::shared_ptr<SVPeer> peer) {
        auto task = ReadHistroryTask::initWithParams(TaskParams{{"peer", std::move(peer)}});
        OVTaskRequest::addTask(task);
        // The empty block is dispatched synchronously, so the work queued by addTask gets its turn
        // before the caller looks at the task or the table.
        ASQueue::dispatchOnStageQueue([] {}, true);
        waitForQueue();
        return task;
    }
    // A separate sqlite3 process reads the file, so pending store work has to finish first. A row
    // prints as "3|ReadHistroryTask|1", where the last column says that params is not empty; an
    // empty table gives "".
    std::string rows() {
        waitForQueue();
        return testsupport::runCommand("sqlite3 '" + databaseFile().string() +
                                       "' 'select task_id, extender, length(params) > 0 from tasks order by task_id'")
            .output;
    }
};

TEST_F(PersistentTasksTest, ReadingAConversationThreeTimesLeavesOneStoredTaskThatARestartRunsAgain) {
    storeDialog(TL_peerUser::create(45), 120);
    std::shared_ptr<ReadHistroryTask> last;
    // Each pass makes a new task for the same peer, drawing ids 1, 2 and 3; only the row of the
    // newest remains.
    for (int i = 0; i < 3; ++i) last = readHistory(TL_peerUser::create(45));
    EXPECT_EQ(last->taskId(), 3u);
    EXPECT_EQ(defaults.integer(OVTaskRequest::kTaskIdKey), 3);
    EXPECT_EQ(rows(), "3|ReadHistroryTask|1\n");
    EXPECT_EQ(OVTaskRequest::instance()->tasks().size(), 1u);
    ASSERT_TRUE(last->lastRequest());
    EXPECT_EQ(last->lastRequest()->max_id, 120);

    // A restart: nothing in memory, the row in the file.
    OVTaskRequest::instance()->reset();
    OVTaskRequest::executeAll();
    // The tasks come back asynchronously, hence the pumping before the first element is taken.
    ASSERT_TRUE(testsupport::pumpUntil([] { return OVTaskRequest::instance()->tasks().size() == 1; }));
    auto again = std::dynamic_pointer_cast<ReadHistroryTask>(OVTaskRequest::instance()->tasks()[0]);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->taskId(), 3u);
    ASSERT_TRUE(again->conversation());
    EXPECT_EQ(again->conversation()->top_message, 120);
    // The restored task keeps id 3, yet the counter has moved from 3 to 4.
    EXPECT_EQ(defaults.integer(OVTaskRequest::kTaskIdKey), 4) << "the counter still advances";
    EXPECT_EQ(rows(), "3|ReadHistroryTask|1\n");
}

TEST_F(PersistentTasksTest, APeerWithoutADialogLeavesNoTaskAndEachPeerKeepsItsOwn) {
    readHistory(TL_peerUser::create(77));
    EXPECT_EQ(rows(), "");
    EXPECT_TRUE(OVTaskRequest::instance()->tasks().empty());

    // Three kinds of peer share the number 42, so tasks matched by the number alone would replace
    // one another and leave one row instead of three.
    storeDialog(TL_peerUser::create(42), 5);
    storeDialog(TL_peerChat::create(42), 6);
    storeDialog(TL_peerSecret::create(42), 7);
    auto user = readHistory(TL_peerUser::create(42));
    auto chat = readHistory(TL_peerChat::create(42));
    auto secret = readHistory(TL_peerSecret::create(42));
    EXPECT_EQ(OVTaskRequest::instance()->tasks().size(), 3u);
    // Rows are sorted by id, so this also checks that ids rise in the order the tasks were made.
    EXPECT_EQ(rows(), std::to_string(user->taskId()) + "|ReadHistroryTask|1\n" + std::to_string(chat->taskId()) +
                          "|ReadHistroryTask|1\n" + std::to_string(secret->taskId()) + "|ReadHistroryTask|1\n");
    EXPECT_TRUE(chat->lastRequest());
    EXPECT_FALSE(secret->lastRequest()) << "a secret chat builds no request";

    // The same task object twice runs once.
    OVTaskRequest::addTask(chat);
    EXPECT_EQ(OVTaskRequest::instance()->tasks().size(), 3u);
}

TEST_F(PersistentTasksTest, TaskIdsAreDrawnOnceEachFromManyThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized after, so each thread's reference stays valid
    // and needs no lock.
    std::vector<std::vector<uint64_t>> drawn(4);
    for (auto& ids : drawn) {
        threads.emplace_back([&ids] {
            for (int i = 0; i < 50; ++i) ids.push_back(OVTaskRequest::futureTaskId());
        });
    }
    for (auto& thread : threads) thread.join();
    std::vector<uint64_t> all;
    for (const auto& ids : drawn) all.insert(all.end(), ids.begin(), ids.end());
    // Sorting puts equal ids side by side. Four threads drawing 50 each make 200 ids; with no
    // duplicates, a first of 1 and a last of 200, there can be no gap either.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "no id twice";
    EXPECT_EQ(all.front(), 1u);
    EXPECT_EQ(all.back(), 200u);
    EXPECT_EQ(defaults.integer(OVTaskRequest::kTaskIdKey), 200);
}

}  // namespace
}  // namespace chatstoretest
