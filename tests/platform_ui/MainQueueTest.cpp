// The main queue on the toolkit's event loop.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/ui/Timer.h"
#include "uitest/UiTestEnvironment.h"

// Three threads queue 2000 tasks each. The vectors in seen need no lock because tasks run one
// after another on the main thread. Order is checked within each thread's list, not between
// threads.
TEST(UiMainQueue, KeepsEachThreadsOrderAndRunsOnTheMainThread) {
    constexpr int kThreads = 3, kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                plat::dispatchMain([&, t, i] {
                    if (!plat::isMainThread()) ++offMain;
                    seen[t].push_back(i);
                    ++done;
                });
        });
    // Joining before the loop is pumped requires dispatchMain to return without waiting for its
    // task.
    for (auto& th : threads) th.join();
    ASSERT_TRUE(uitest::pumpUntil([&] { return done == kThreads * kPerThread; }, 20));
    EXPECT_EQ(offMain, 0);
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), size_t(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(list[i], i);
    }
}

TEST(UiMainQueue, SyncFromAnotherThreadAndInlineOnTheMainThread) {
    int inlineValue = 0;
    // No pumping here: called on the main thread, the task has to have run by the time the call
    // returns.
    plat::dispatchMainSync([&] { inlineValue = 1; });
    EXPECT_EQ(inlineValue, 1);

    std::atomic<bool> ran{false}, finished{false};
    std::thread worker([&] {
        plat::dispatchMainSync([&] { ran = plat::isMainThread(); });
        finished = true;
    });
    // The worker is blocked until the main thread runs its task, so the pumping must come before
    // the join. Joining first would deadlock.
    EXPECT_TRUE(uitest::pumpUntil([&] { return finished.load(); }, 10));
    worker.join();
    EXPECT_TRUE(ran);
}

TEST(UiMainQueue, DelayedTasksRunInDeadlineOrder) {
    std::vector<int> order;
    // Queued in the reverse of their deadlines, so the order {1, 2} cannot come from the order of
    // the calls.
    plat::dispatchMainAfter(0.08, [&] { order.push_back(2); });
    plat::dispatchMainAfter(0.02, [&] { order.push_back(1); });
    EXPECT_TRUE(uitest::pumpUntil([&] { return order.size() == 2; }, 5));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(UiTimer, RepeatsUntilInvalidatedAndOneShotsFireOnce) {
    int repeats = 0, once = 0;
    auto repeating = plat::Timer::scheduled(0.01, true, [&](plat::Timer& t) {
        if (++repeats == 3) t.invalidate();
    });
    auto single = plat::Timer::scheduled(0.01, false, [&](plat::Timer&) { ++once; });
    EXPECT_TRUE(uitest::pumpUntil([&] { return repeats == 3 && once == 1; }, 5));
    // Five more periods of the 0.01 s timers, in which a surplus firing would show.
    uitest::pumpFor(0.05);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(repeating->isValid());
    EXPECT_FALSE(single->isValid());
}
