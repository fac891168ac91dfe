/*
 * Checks when, on which thread and how often timers fire, and when they count as scheduled. Timers
 * on the main queue get their chance to fire while the test pumps, whereas one on a queue of its
 * own fires while the test thread sleeps. Completions write to locals by reference, so a timer has
 * to be finished or invalidated before its test returns. Waits after the expected firing are
 * several timeouts long, to let an unwanted extra firing show.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "foundation/SVTimer.h"
#include "foundation/SVTimerTarget.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// What remainingTime gives for an invalidated timer: larger than the time left to any real
// deadline.
constexpr double kAfterInvalidate = std::numeric_limits<double>::max();

// Deadlines are wall-clock seconds since 1970, so they are compared with system_clock; elapsed
// time is measured with the steady clock instead.
double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

TEST(SVTimer, OneShotFiresOnceOnItsQueueAndIsThenUnscheduled) {
    int fired = 0;
    bool onMain = false;
    auto timer = SVTimer::create(0.05, false, [&] {
        ++fired;
        onMain = plat::isMainThread();
    }, plat::DispatchQueue::main());
    EXPECT_FALSE(timer->isScheduled());
    // Before its first start a timer reports this far-off date, not the 0 it has after firing. The
    // remaining time is that date less the present, with a second's tolerance because the clock is
    // read twice.
    EXPECT_EQ(timer->timeoutDate(), 2147483647.0);
    EXPECT_NEAR(timer->remainingTime(), 2147483647.0 - secondsSince1970(), 1.0);

    timer->start();
    EXPECT_TRUE(timer->isScheduled());
    EXPECT_GT(timer->remainingTime(), 0.0);
    EXPECT_LE(timer->remainingTime(), 0.05);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired > 0; }));
    testsupport::pumpFor(0.15);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(timer->isScheduled());
    // A one-shot that has fired reports the same remaining time as an invalidated timer.
    EXPECT_EQ(timer->timeoutDate(), 0.0);
    EXPECT_EQ(timer->remainingTime(), kAfterInvalidate);
}

TEST(SVTimer, ZeroTimeoutFiresAsSoonAsTheQueueRuns) {
    bool fired = false;
    auto timer = SVTimer::create(0, false, [&] { fired = true; }, plat::DispatchQueue::main());
    timer->start();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return fired; }, 1));
}

TEST(SVTimer, ScheduledTimerKeepsItselfAliveUntilItFires) {
    bool fired = false;
    // The returned pointer is dropped at the end of this statement, so only a reference held on
    // the timer's behalf can keep it until it fires.
    SVTimer::create(0.02, false, [&] { fired = true; }, plat::DispatchQueue::main())->start();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return fired; }));
}

TEST(SVTimer, RepeatingTimerKeepsFiringOnItsOwnQueueUntilInvalidated) {
    auto queue = plat::DispatchQueue::serial("timer.repeat");
    // Atomic because the completion runs on the timer's queue while the test thread polls.
    std::atomic<int> fired{0};
    std::atomic<bool> allOnQueue{true};
    auto timer = SVTimer::create(0.02, true, [&] {
        if (!queue->isCurrent()) allOnQueue = false;
        ++fired;
    }, queue);
    timer->start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired >= 4; }));
    EXPECT_TRUE(timer->isScheduled());
    EXPECT_TRUE(allOnQueue);
    // The deadline stays the first one, so the remaining time is now negative.
    EXPECT_LT(timer->remainingTime(), 0.0);

    // Invalidating on the timer's own serial queue means that no completion is running at that
    // moment, so the count read next is final. Called from the test thread, it could meet a firing
    // in progress.
    queue->sync([&] { timer->invalidate(); });
    const int atStop = fired;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fired, atStop);
    EXPECT_FALSE(timer->isScheduled());
}

TEST(SVTimer, RepeatingTimerWithoutCompletionKeepsRunning) {
    // A null completion must not end the repetition: the timer is still scheduled after about five
    // periods.
    auto timer = SVTimer::create(0.01, true, nullptr, plat::DispatchQueue::main());
    timer->start();
    testsupport::pumpFor(0.05);
    EXPECT_TRUE(timer->isScheduled());
    timer->invalidate();
    EXPECT_FALSE(timer->isScheduled());
}

TEST(SVTimer, ResetRestartsTheFullTimeoutFromTheCall) {
    // A full second, so that a loaded machine stalling the first pump or the
    // reset by a few hundred milliseconds cannot reach the first deadline.
    Clock::time_point firedAt;
    int fired = 0;
    auto timer = SVTimer::create(1.0, false, [&] {
        firedAt = Clock::now();
        ++fired;
    }, plat::DispatchQueue::main());
    timer->start();
    testsupport::pumpFor(0.1);
    ASSERT_EQ(fired, 0);
    // Taken before the reset, so the measured span cannot come out shorter than the timeout
    // counted from the call.
    const auto resetAt = Clock::now();
    timer->resetTimeout(1.0);
    EXPECT_GT(timer->remainingTime(), 0.5);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired > 0; }));
    // Timers never fire early, so this lower bound cannot flake.
    EXPECT_GE(secondsBetween(resetAt, firedAt), 0.99);
    testsupport::pumpFor(0.1);
    EXPECT_EQ(fired, 1);
}

TEST(SVTimer, InvalidateStopsAndIsHarmlessWhenRepeatedOrEarly) {
    int fired = 0;
    auto timer = SVTimer::create(0.03, false, [&] { ++fired; }, plat::DispatchQueue::main());
    timer->invalidate();  // before start
    EXPECT_FALSE(timer->isScheduled());
    // Even without a start, invalidating replaces the far-off initial date with the invalidated
    // state.
    EXPECT_EQ(timer->remainingTime(), kAfterInvalidate);

    timer->start();
    timer->invalidate();
    timer->invalidate();
    testsupport::pumpFor(0.12);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(timer->remainingTime(), kAfterInvalidate);

    // An unscheduled timer may be started again.
    timer->start();
    // The count reaches 1 only through this start, because the invalidated one added nothing.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return fired == 1; }));
}

TEST(SVTimer, FireAndInvalidateRunsNowOnTheCaller) {
    std::thread::id ranOn;
    // At 10 s the timer does not come due within the test, so the recorded call must come from
    // fireAndInvalidate.
    auto timer = SVTimer::create(10, true, [&] { ranOn = std::this_thread::get_id(); }, plat::DispatchQueue::main());
    timer->start();
    std::thread([&] { timer->fireAndInvalidate(); }).join();
    // A default id belongs to no thread, so this shows that the completion ran at all. The next
    // check shows that it ran on the calling thread's side, not on the test thread to whose queue
    // the timer belongs.
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(timer->isScheduled());

    auto bare = SVTimer::create(10, false, nullptr, plat::DispatchQueue::main());
    bare->start();
    bare->fireAndInvalidate();
    EXPECT_FALSE(bare->isScheduled());
}

TEST(SVTimer, OneShotWhoseCompletionResetsItEndsUnscheduled) {
    int fired = 0;
    // Declared ahead of the assignment so that the completion can capture it by reference and
    // reach its own timer.
    std::shared_ptr<SVTimer> timer;
    timer = SVTimer::create(0.02, false, [&] {
        ++fired;
        // The timer ends unscheduled once this completion returns, so the schedule made here does
        // not lead to a second firing.
        timer->resetTimeout(0.02);
    }, plat::DispatchQueue::main());
    timer->start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fired > 0; }));
    testsupport::pumpFor(0.1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isScheduled());
    timer->setCompletion(nullptr);  // drops the completion's hold on this test's locals
}

namespace {
struct Ticker {
    int ticks = 0;
    void tick() { ++ticks; }
};
}  // namespace

TEST(SVTimerTarget, CallsALiveTargetOnTheMainThreadWithoutKeepingItAlive) {
    auto ticker = std::make_shared<Ticker>();
    auto timer = SVTimerTarget::scheduledMainThreadTimerWithTarget(ticker, &Ticker::tick, 0.01, true);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ticker->ticks >= 3; }));
    // The local pointer is the only owner; a strong reference in the timer would make this 2.
    EXPECT_EQ(ticker.use_count(), 1);

    // The target goes: the repeating timer keeps running and does nothing.
    std::weak_ptr<Ticker> watch = ticker;
    ticker.reset();
    EXPECT_TRUE(watch.expired());
    testsupport::pumpFor(0.05);
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
}

TEST(SVTimerTarget, OneShotInvalidatesItselfAndMissingActionDoesNothing) {
    auto ticker = std::make_shared<Ticker>();
    auto once = SVTimerTarget::scheduledMainThreadTimerWithTarget(ticker, &Ticker::tick, 0.01, false);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !once->isValid(); }));
    testsupport::pumpFor(0.05);
    EXPECT_EQ(ticker->ticks, 1);

    // Driven by hand through timerEvent, without a timer. With a null action an event leaves the
    // target alone.
    SVTimerTarget trampoline(ticker, nullptr);
    trampoline.timerEvent();
    EXPECT_EQ(ticker->ticks, 1);
    // The target arrives as a pointer to void, so the action must cast it back to the type the
    // trampoline was given.
    trampoline.setAction([](const std::shared_ptr<void>& target) { static_cast<Ticker*>(target.get())->tick(); });
    trampoline.timerEvent();
    EXPECT_EQ(ticker->ticks, 2);
}
