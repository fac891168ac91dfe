#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/core/PlainMainLoop.h"
#include "testsupport/TestEnvironment.h"

using testsupport::pumpUntil;

TEST(MainQueue, TestMainThreadIsTheMainThread) { EXPECT_TRUE(plat::isMainThread()); }

TEST(MainQueue, TasksFromSeveralThreadsKeepEachThreadsOrder) {
    constexpr int kThreads = 3, kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                plat::dispatchMain([&, t, i] {
                    EXPECT_TRUE(plat::isMainThread());
                    seen[t].push_back(i);
                    ++ran;
                });
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(pumpUntil([&] { return ran == kThreads * kPerThread; }));
    for (auto& list : seen) {
        ASSERT_EQ(list.size(), size_t(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(list[i], i);
    }
}

TEST(MainQueue, SyncRunsInlineOnMainAndWaitsElsewhere) {
    bool inlineRan = false;
    plat::dispatchMainSync([&] { inlineRan = true; });
    EXPECT_TRUE(inlineRan);

    std::atomic<bool> workerDone{false};
    int value = 0;
    std::thread worker([&] {
        plat::dispatchMainSync([&] { value = 42; });
        EXPECT_EQ(value, 42);
        workerDone = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return workerDone.load(); }));
    worker.join();
}

TEST(MainQueue, DelayedTaskWaitsItsTime) {
    auto start = std::chrono::steady_clock::now();
    bool fired = false;
    plat::dispatchMainAfter(0.05, [&] { fired = true; });
    testsupport::mainLoop().drain();
    EXPECT_FALSE(fired);
    ASSERT_TRUE(pumpUntil([&] { return fired; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
}

TEST(MainQueue, RunOnMainQueueIsInlineOnlyOnMain) {
    bool ran = false;
    plat::runOnMainQueue([&] { ran = true; });
    EXPECT_TRUE(ran);
    std::atomic<bool> ranFromWorker{false};
    std::thread([&] { plat::runOnMainQueue([&] { ranFromWorker = true; }); }).join();
    EXPECT_FALSE(ranFromWorker);
    ASSERT_TRUE(pumpUntil([&] { return ranFromWorker.load(); }));
}
