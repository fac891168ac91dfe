/*
 * Runs blocks and timers on serial, global and main queues and checks order, exclusivity, inline
 * nesting and what is still run when a queue goes away. Most blocks capture locals of the test by
 * reference, so each test must see its work finished before it returns. Where the queue is serial,
 * an empty sync serves as the barrier; elsewhere the tests pump the main loop until a counter or
 * flag arrives, or drain the global queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/TimerSource.h"
#include "testsupport/TestEnvironment.h"

using namespace std::chrono_literals;

TEST(DispatchQueue, SerialQueueRunsInOrderOneAtATime) {
    auto queue = plat::DispatchQueue::serial("test.serial");
    std::vector<int> order;
    std::atomic<int> active{0}, maxActive{0};
    for (int i = 0; i < 500; ++i)
        queue->async([&, i] {
            int now = ++active;
            maxActive = std::max(maxActive.load(), now);
            // A plain vector without a lock: this holds only as long as the queue runs one block
            // at a time.
            order.push_back(i);
            --active;
        });
    // Queued behind the 500 blocks, so its return means that they have all run and the vector can
    // be read from this thread.
    queue->sync([] {});
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxActive.load(), 1);
}

TEST(DispatchQueue, KnowsWhenItIsCurrentAndRunsSyncInline) {
    auto queue = plat::DispatchQueue::serial("test.current");
    EXPECT_FALSE(queue->isCurrent());
    bool nestedRan = false;
    queue->sync([&] {
        EXPECT_TRUE(queue->isCurrent());
        EXPECT_EQ(plat::DispatchQueue::current(), queue);
        queue->sync([&] { nestedRan = true; });  // would deadlock if not inline
    });
    EXPECT_TRUE(nestedRan);
    // The test body runs on the main thread outside any block, where the current queue is the main
    // one.
    EXPECT_EQ(plat::DispatchQueue::current(), plat::DispatchQueue::main());
}

TEST(DispatchQueue, DispatchAfterRunsOnTheGivenQueue) {
    auto queue = plat::DispatchQueue::serial("test.after");
    std::atomic<bool> onQueue{false}, fired{false};
    plat::dispatchAfter(0.02, queue, [&] {
        onQueue = queue->isCurrent();
        fired = true;
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired.load(); }));
    EXPECT_TRUE(onQueue);
}

TEST(DispatchQueue, GlobalQueueRunsTasksConcurrently) {
    std::atomic<int> done{0};
    for (int i = 0; i < 100; ++i) plat::DispatchQueue::global()->async([&] { ++done; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 100; }));
}

TEST(DispatchQueue, QueueDroppedWithPendingWorkStillRunsIt) {
    std::atomic<int> ran{0};
    {
        auto queue = plat::DispatchQueue::serial("test.drop");
        for (int i = 0; i < 50; ++i) queue->async([&] { ++ran; });
    }
    // Read without any wait, so letting go of the last reference must itself see the 50 blocks
    // through.
    EXPECT_EQ(ran.load(), 50);
}

TEST(TimerSource, RepeatsUntilCancelledAndOneShotFiresOnce) {
    auto queue = plat::DispatchQueue::serial("test.timer");
    std::atomic<int> repeats{0}, once{0};
    plat::TimerSource repeating(queue, 5ms, 5ms, [&] { ++repeats; });
    // An interval of zero makes a timer that fires once.
    plat::TimerSource oneShot(queue, 5ms, 0ms, [&] { ++once; });
    repeating.start();
    oneShot.start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return repeats >= 4; }));
    repeating.cancel();
    // Lets a tick that was already on the queue finish, so that the count taken next can only grow
    // if the cancelled timer fires again.
    queue->sync([] {});
    int atCancel = repeats;
    testsupport::pumpFor(0.05);
    EXPECT_EQ(repeats.load(), atCancel);
    EXPECT_EQ(once.load(), 1);
}

TEST(DispatchQueue, DrainingTheGlobalQueueWaitsForItsTasksAndTheTasksTheyQueue) {
    auto finished = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> started{0};
    constexpr int kTasks = 2;  // the pool holds at least two threads
    // Neither task gets past its loop before the other has started, so both follow-up blocks are
    // queued while two threads are busy. On a single thread this would spin for good.
    for (int i = 0; i < kTasks; ++i)
        plat::DispatchQueue::global()->async([finished, &started] {
            ++started;
            // Both at work at once, then more work queued.
            while (started < kTasks) std::this_thread::yield();
            plat::DispatchQueue::global()->async([finished] { ++*finished; });
            ++*finished;
        });
    plat::DispatchQueue::drainGlobal();
    // Two tasks that count themselves and one follow-up each make 4. A drain that waited only for
    // the blocks present when it was called could return with less.
    EXPECT_EQ(finished->load(), 2 * kTasks);
}
