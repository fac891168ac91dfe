// The stage queue and the main-queue wrapper: blocks from the queue itself
// run at once, others queue in order.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "chat/engine/ASQueue.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/animation/StageQueue.h"

namespace {

using lumoro::ASQueue;

TEST(StageQueue, FromItsOwnBlocksBothFormsRunAtOnce) {
    std::vector<int> steps;
    ASQueue::dispatchOnStageQueue(
        [&] {
            steps.push_back(1);
            // A serial queue that waited here for itself would never go on, so the waiting form
            // has to run the block in place.
            ASQueue::dispatchOnStageQueue([&] { steps.push_back(2); }, true);
            // Not waiting makes no difference on the queue itself. Were this block queued instead,
            // the steps would read 1, 2, 4, 3.
            ASQueue::dispatchOnStageQueue([&] { steps.push_back(3); });
            steps.push_back(4);
        },
        true);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(ASQueue::globalQueue().nativeQueue() == lumoro::stageQueue()) << "the kit ticks on it";
}

TEST(StageQueue, QueuedBlocksRunOneAtATimeInOrder) {
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    for (int i = 0; i < 200; ++i) {
        ASQueue::dispatchOnStageQueue([&, i] {
            // fetch_add returns the count before the addition, so anything but 0 means another
            // block had started and not yet finished.
            if (running.fetch_add(1) != 0) overlapped = true;
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            running.fetch_sub(1);
        });
    }
    // An empty block that is waited for acts as a barrier: it stands behind the 200 others, so
    // they have all run when this returns and their captured locals are still alive.
    ASQueue::dispatchOnStageQueue([] {}, true);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(ASQueue::globalQueue().isCurrentQueue());
}

TEST(StageQueue, NamedQueuesAreSeparateAndEmptyBlocksDoNothing) {
    ASQueue first("first"), second("second");
    // Starts as true, so the check passes only if the block really ran and found itself off the
    // second queue.
    bool onSecond = true;
    first.dispatchOnQueue([&] { onSecond = second.isCurrentQueue(); }, true);
    EXPECT_FALSE(onSecond);
    first.dispatchOnQueue(nullptr, true);
    first.dispatchOnQueue(nullptr);
    // A default-made queue has nothing to run on: even the waiting form returns without running
    // the block.
    ASQueue none;
    bool ran = false;
    none.dispatchOnQueue([&] { ran = true; }, true);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(none.isCurrentQueue());
}

TEST(StageQueue, TheMainWrapperRunsAtOnceOnTheMainThreadAndQueuesFromOthers) {
    auto& main = ASQueue::mainQueue();
    bool inline_ = false;
    main.dispatchOnQueue([&] { inline_ = true; });
    EXPECT_TRUE(inline_);

    std::atomic<bool> ran{false};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returnedFirst{false};
    std::thread other([&] {
        main.dispatchOnQueue([&] {
            ranOnMain = plat::isMainThread();
            ran = true;
        });
        returnedFirst = !ran;
    });
    other.join();  // the main loop is not pumped yet, so the block cannot have run
    EXPECT_TRUE(returnedFirst);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ranOnMain.load(); }));

    std::atomic<bool> waited{false};
    std::thread syncCaller([&] {
        // A plain bool is enough, because the waiting call returns only after the block has run on
        // the main thread.
        bool done = false;
        main.dispatchOnQueue([&] { done = true; }, true);
        waited = done;
    });
    // Pump first, join after. Joining first would block the main thread while the other thread
    // waits for a block that only the main thread can run.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return waited.load(); }));
    syncCaller.join();
}

}  // namespace
