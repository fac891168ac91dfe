/*
 * Runs the task queues, the per-object lock, the invocation logger and the named timing groups,
 * judging them by shared counters and captured log lines. Tasks and threads write to locals by
 * reference, so each test waits with a sync call or a join before it reads them. Timing groups are
 * found by name and outlast the call that starts them, so each timing test uses a name of its own
 * and releases it at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/DDSundriesCenter.h"
#include "foundation/SVInvocationLogger.h"
#include "foundation/SVObjectLock.h"
#include "foundation/TimeObserver.h"
#include "platform/core/Log.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;

TEST(DDSundriesCenter, ParallelQueueRunsOneAtATimeInOrderAndSyncWaits) {
    auto& center = DDSundriesCenter::instance();
    EXPECT_EQ(&center, &DDSundriesCenter::instance());
    EXPECT_NE(center.serialQueue(), center.parallelQueue());

    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    // A plain vector needs no lock here only because the tasks run one after another; tasks side
    // by side would race on push_back.
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) {
        center.pushTaskToParallelQueue([&, i] {
            const int now = ++running;
            if (now > mostAtOnce) mostAtOnce = now;
            // Holds the task open for a millisecond, so that a second task running beside it would
            // raise the count to 2 and be recorded.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            order.push_back(i);
            --running;
        });
    }
    // An empty synchronous block comes back only after the 20 tasks queued before it. It makes
    // order complete and keeps the captured locals alive until the last task is through.
    center.parallelQueue()->sync([] {});
    EXPECT_EQ(mostAtOnce, 1);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);

    bool serialRan = false;
    // This push does not wait. The synchronous push that follows queues behind it on the same
    // queue, so serialRan is set by the time it is read.
    center.pushTaskToSerialQueue([&] { serialRan = true; });
    bool nestedRan = false;
    center.pushTaskToSynchronizationSerialQUeue([&] {
        // Already on the serial queue: runs inline instead of waiting for itself.
        center.pushTaskToSynchronizationSerialQUeue([&] { nestedRan = true; });
    });
    EXPECT_TRUE(serialRan);
    EXPECT_TRUE(nestedRan);
}

namespace {
// The balance is deliberately not atomic: increments lost through a failing lock show up in the
// final sum.
struct Account : SVLockable {
    int balance = 0;
};
}  // namespace

TEST(SVObjectLock, FirstTakersShareOneLockAndExcludeEachOther) {
    // Each round takes a fresh Account, so that both threads race again for the first use of its
    // lock. Waiting on go brings the two first calls close together.
    for (int round = 0; round < 20; ++round) {
        Account account;
        std::atomic<bool> go{false};
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        SVObjectLockImpl* seen[2] = {nullptr, nullptr};
        auto body = [&](int who) {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 200; ++i) {
                account.svLockObject();
                // The count passes 1 only while both threads are between lock and unlock. The flag
                // is never cleared within a round, so a single overlap is enough to fail it.
                if (++inside > 1) overlapped = true;
                ++account.balance;
                --inside;
                account.svUnlockObject();
            }
            // Each thread writes its own slot, and the slots are read after both joins.
            seen[who] = &account.svObjectLock();
        };
        std::thread a(body, 0), b(body, 1);
        go = true;
        a.join();
        b.join();
        EXPECT_FALSE(overlapped);
        // Two threads with 200 increments each give 400.
        EXPECT_EQ(account.balance, 400);
        EXPECT_EQ(seen[0], seen[1]);
    }
}

TEST(SVObjectLock, ObjectsHaveIndependentLocksAndStrangersCannotFreeThem) {
    Account first, second;
    EXPECT_NE(&first.svObjectLock(), &second.svObjectLock());
    first.svLockObject();
    std::atomic<bool> tookSecond{false};
    std::thread([&] {
        second.svLockObject();  // would block forever if the locks were shared
        tookSecond = true;
        second.svUnlockObject();
    }).join();
    EXPECT_TRUE(tookSecond);

    plat::log::Capture capture;
    // Starts as true, so the expectation passes only if the call really returned false.
    bool freedByStranger = true;
    // The test thread still holds the lock, so a free from another thread is refused with a log
    // line. The holder's own free then succeeds, which shows that the refused one left the lock
    // taken.
    std::thread([&] { freedByStranger = first.svObjectLock().svFreeLock(); }).join();
    EXPECT_FALSE(freedByStranger);
    EXPECT_TRUE(capture.contains("does not hold the lock"));
    EXPECT_TRUE(first.svObjectLock().svFreeLock());

    Account untouched;
    untouched.svUnlockObject();  // never locked: nothing to free
}

namespace {
struct Player {
    int played = 0;
    int play(int times) { return played += times; }
};
}  // namespace

TEST(SVInvocationLogger, LogsTheOperationAndHandsOnTheResult) {
    plat::log::Capture capture;
    SVInvocationLogger<Player> logged(std::make_shared<Player>());
    // The name is passed as text for the log, beside the member pointer that is called with 3.
    EXPECT_EQ(logged.forward("play", &Player::play, 3), 3);
    EXPECT_EQ(logged.target()->played, 3);
    EXPECT_TRUE(capture.contains("[Line ")) << capture.joined();
    EXPECT_TRUE(capture.contains("] InvocationLogger: play")) << capture.joined();
}

TEST(TimeObserver, ReleaseOfAGroupNeverStarted) {
    plat::log::Capture capture;
    // Releasing an unknown group logs two lines: that it was not started, then a total of zero.
    test_release_group("never");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u) << capture.joined();
    EXPECT_NE(lines[0].find("test_log [Line "), std::string::npos);
    EXPECT_NE(lines[0].find("group[never], not inited"), std::string::npos);
    EXPECT_NE(lines[1].find("group[never], total time taked: 0.000000"), std::string::npos);
    // No group is left behind: a step starts it afresh.
    test_step_group("never");
    EXPECT_TRUE(capture.contains("group[never], inited"));
    test_release_group("never");
}

TEST(TimeObserver, StepOnAMissingGroupStartsItAndCountsOne) {
    plat::log::Capture capture;
    test_step_group("fresh");
    const auto lines = capture.lines();
    // The start that the step triggers logs a line of its own, ahead of the line for the step.
    ASSERT_EQ(lines.size(), 2u) << capture.joined();
    EXPECT_NE(lines[0].find("group[fresh], inited"), std::string::npos);
    EXPECT_NE(lines[1].find("group[fresh], operation take: 0.0"), std::string::npos);
    EXPECT_NE(lines[1].find(", step: 1"), std::string::npos);
    test_release_group("fresh");
}

TEST(TimeObserver, RestartingAGroupMeasuresFromTheRestart) {
    test_start_group("again");
    test_step_group("again");
    test_step_group("again");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Capturing begins only now, so the first start and its two steps are left out. The count
    // stood at 2; a restart that kept it would log step 3 instead of 1.
    plat::log::Capture capture;
    test_start_group("again");
    test_step_group("again");
    EXPECT_FALSE(capture.contains("inited")) << capture.joined();
    // One moment after the restart, and the step is measured from it.
    EXPECT_TRUE(capture.contains("group[again], operation take: 0.0")) << capture.joined();
    EXPECT_TRUE(capture.contains(", step: 1")) << capture.joined();
    capture.clear();
    test_release_group("again");
    EXPECT_TRUE(capture.contains("group[again], total time taked: 0.0")) << capture.joined();
    EXPECT_FALSE(capture.contains("not inited"));
}

TEST(TimeObserver, CallsFromTheTestQueueRunInline) {
    bool done = false;
    // The calls are made on the queue they work on. If they waited for that queue they would wait
    // for themselves, and done would not be reached.
    TimeObserver::testQueue()->sync([&] {
        test_start_group("inline");
        test_release_group("inline");
        done = true;
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(TimeObserver::testQueue()->label(), "testUtilitesQueue");
}
