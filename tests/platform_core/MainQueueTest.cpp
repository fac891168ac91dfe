/*
 * Posts tasks to the main queue from the main thread and from workers, and checks their order,
 * their thread and when a caller waits. The test body is itself the main thread, so queued tasks
 * run only while it pumps or drains the loop; this lets the tests tell inline execution from
 * queued execution. The last test swaps the installed loop for one that runs nothing, to see a
 * waiting caller released when its task is dropped, and must put the shared loop back for the
 * tests after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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
                    // The lists need no lock because every push happens on the main thread. Each
                    // thread has its own list, since the order between threads is not fixed.
                    seen[t].push_back(i);
                    ++ran;
                });
        });
    }
    // Joining before pumping works because dispatchMain only queues. All 3 * 2000 = 6000 tasks are
    // then waiting for the pump.
    for (auto& th : threads) th.join();
    ASSERT_TRUE(pumpUntil([&] { return ran == kThreads * kPerThread; }));
    for (auto& list : seen) {
        ASSERT_EQ(list.size(), size_t(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(list[i], i);
    }
}

TEST(MainQueue, SyncRunsInlineOnMainAndWaitsElsewhere) {
    bool inlineRan = false;
    // Already on the main thread, so the block must run in place; queued, it would wait for a loop
    // that this very thread has to run.
    plat::dispatchMainSync([&] { inlineRan = true; });
    EXPECT_TRUE(inlineRan);

    std::atomic<bool> workerDone{false};
    int value = 0;
    std::thread worker([&] {
        plat::dispatchMainSync([&] { value = 42; });
        // A plain int is enough: the worker reads it only after the sync has returned, which is
        // after the block has run.
        EXPECT_EQ(value, 42);
        workerDone = true;
    });
    // Pump first, join second. The worker is blocked until the main thread runs its block, so
    // joining first would leave both waiting.
    ASSERT_TRUE(pumpUntil([&] { return workerDone.load(); }));
    worker.join();
}

TEST(MainQueue, DelayedTaskWaitsItsTime) {
    auto start = std::chrono::steady_clock::now();
    bool fired = false;
    plat::dispatchMainAfter(0.05, [&] { fired = true; });
    // Runs the loop once before the delay is over, to show that the task is not treated as ready
    // at once.
    testsupport::mainLoop().drain();
    EXPECT_FALSE(fired);
    ASSERT_TRUE(pumpUntil([&] { return fired; }));
    // The bound of 45 ms leaves 5 ms of tolerance below the requested 50.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
}

TEST(MainQueue, RunOnMainQueueIsInlineOnlyOnMain) {
    bool ran = false;
    plat::runOnMainQueue([&] { ran = true; });
    EXPECT_TRUE(ran);
    std::atomic<bool> ranFromWorker{false};
    std::thread([&] { plat::runOnMainQueue([&] { ranFromWorker = true; }); }).join();
    // The worker has ended but the loop has not been pumped since, so its task must still be
    // queued.
    EXPECT_FALSE(ranFromWorker);
    ASSERT_TRUE(pumpUntil([&] { return ranFromWorker.load(); }));
}

namespace {

// A main queue that only keeps what is posted to it, until the test drops it.
class HoldingLoop : public plat::MainLoop {
public:
    void post(plat::Task task) override {
        std::lock_guard lock(mutex_);
        held_.push_back(std::move(task));
        posted_.notify_all();
    }
    // The delay is ignored, since nothing posted here is ever run.
    void postAfter(std::chrono::nanoseconds, plat::Task task) override { post(std::move(task)); }
    bool waitForPost() {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, std::chrono::seconds(15), [&] { return !held_.empty(); });
    }
    // The tasks are moved out under the lock and destroyed after it is released, so whatever their
    // destruction sets off, such as waking a waiting sync, does not happen with the mutex held.
    void dropAll() {
        std::vector<plat::Task> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(held_);
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<plat::Task> held_;
};

// Shared by the worker and the test through a shared_ptr, so it outlives the test's frame if the
// worker has to be left behind.
struct SyncOutcome {
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    bool ran = false;
};

}  // namespace

TEST(MainQueue, SyncReturnsWithoutRunningOnceTheMainQueueHasGone) {
    // Two ways to lose the main queue: the task is already queued when the loop is removed and its
    // tasks dropped, or no loop is installed when the sync is called.
    for (bool postedBeforeItWent : {true, false}) {
        SCOPED_TRACE(postedBeforeItWent ? "dropped while queued" : "posted after it went");
        HoldingLoop ending;
        plat::installMainLoop(&ending);
        if (!postedBeforeItWent) plat::installMainLoop(nullptr);
        auto outcome = std::make_shared<SyncOutcome>();
        std::thread worker([outcome] {
            plat::dispatchMainSync([outcome] { outcome->ran = true; });
            std::lock_guard lock(outcome->mutex);
            outcome->returned = true;
            outcome->changed.notify_all();
        });
        if (postedBeforeItWent) {
            // Without this wait the loop could be removed before the worker has posted, and the
            // first case would turn into the second.
            EXPECT_TRUE(ending.waitForPost());
            plat::installMainLoop(nullptr);
            ending.dropAll();
        }
        bool returned;
        {
            std::unique_lock lock(outcome->mutex);
            // Bounded to 15 seconds, so a sync that never returns becomes a reported failure
            // instead of a hung test run.
            returned = outcome->changed.wait_for(lock, std::chrono::seconds(15), [&] { return outcome->returned; });
        }
        // Done before any outcome is judged, so that both the failing and the passing path leave
        // the shared loop installed.
        plat::installMainLoop(&testsupport::mainLoop());
        if (!returned) {
            worker.detach();  // blocked for good; it holds nothing of this frame
            ADD_FAILURE() << "the sync still waits for a task that was dropped";
            continue;
        }
        worker.join();
        EXPECT_FALSE(outcome->ran);
    }
}
