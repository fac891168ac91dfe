// The keep-alive thread on a clock the test moves: it sleeps until its next
// piece of work is due, handles a request the moment it comes, and keeps the
// rhythm of its 200 ms tick where the rhythm is seen.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/engine/KeepAliveLoop.h"
#include "testsupport/ChildProcess.h"

using lumoro::engine::KeepAliveLoop;

namespace {

// Time moves only when the test moves it.
class TestClock : public KeepAliveLoop::Clock {
public:
    int64_t nowMs() const override { return now; }
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t,
              const std::function<bool()>& done) override
    {
        wake.wait(lock, done);
    }
    std::atomic<int64_t> now{50000};
};

// The engine as the rounds see it, and what they did at which time.
class RecordingWork : public KeepAliveLoop::Work {
public:
    explicit RecordingWork(const TestClock& clock) : clock_(clock) {}

    void begin(int64_t) override {}
    bool agentSetUp() override { return true; }
    bool callLive() override { return live; }
    bool flagRaised() override { return flag; }
    void raiseFlag() override
    {
        flag = true;
        note("raised");
    }
    void handleFlag() override
    {
        flag = false;
        note("handled");
    }
    int videoSessions() override { return videos; }
    bool followTalker() override { return true; }
    void switchTalker(int64_t) override { note("talker"); }
    void refreshConference() override { note("refresh"); }
    bool probing() override { return probe; }
    void stopProbe() override
    {
        probe = false;
        note("probe stopped");
    }

    // The times at which `what` was done since `startMs`, from then.
    std::vector<int64_t> times(const std::string& what, int64_t startMs)
    {
        std::lock_guard guard(lock_);
        std::vector<int64_t> found;
        for (const auto& [name, at] : done_)
            if (name == what && at >= startMs) found.push_back(at - startMs);
        return found;
    }

    std::atomic<bool> live{false}, flag{false}, probe{false};
    std::atomic<int> videos{0};

private:
    void note(const std::string& what)
    {
        std::lock_guard guard(lock_);
        done_.emplace_back(what, clock_.nowMs());
    }

    const TestClock& clock_;
    std::mutex lock_;
    std::vector<std::pair<std::string, int64_t>> done_;
};

class KeepAliveLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop_.arm();
        thread_ = std::thread([this] { loop_.run(); });
        ASSERT_TRUE(roundsReach(1));
    }
    void TearDown() override
    {
        loop_.stop();
        thread_.join();
    }

    bool roundsReach(uint64_t count)
    {
        return testsupport::waitFor([&] { return loop_.rounds() >= count; }, 10);
    }
    // Wakes the loop for a round at the clock's present time.
    bool wakeForRound()
    {
        const uint64_t before = loop_.rounds();
        loop_.wake();
        return roundsReach(before + 1);
    }
    // Moves the clock to the loop's own deadline and waits for that round.
    bool runToDeadline()
    {
        const uint64_t before = loop_.rounds();
        clock_.now = loop_.deadline();
        loop_.clockMoved();
        return roundsReach(before + 1);
    }

    TestClock clock_;
    const int64_t start_ = clock_.now;
    RecordingWork work_{clock_};
    KeepAliveLoop loop_{work_, clock_};
    std::thread thread_;
};

TEST_F(KeepAliveLoopTest, SleepsUntilTheAutomaticKeepAliveAndHandlesARequestAtOnce) {
    // Idle: no tick at all, only the automatic keep-alive's deadline.
    EXPECT_EQ(loop_.deadline(), start_ + KeepAliveLoop::kAutoAfterMs + 1);

    // A request is handled before the clock has moved at all.
    work_.flag = true;
    ASSERT_TRUE(wakeForRound());
    EXPECT_FALSE(work_.flag);
    EXPECT_EQ(work_.times("handled", start_), std::vector<int64_t>{0});

    // During a call it waits for the call's end, which wakes the loop.
    clock_.now = start_ + 300;
    work_.live = true;
    work_.flag = true;
    ASSERT_TRUE(wakeForRound());
    EXPECT_TRUE(work_.flag);
    clock_.now = start_ + 700;
    work_.live = false;
    ASSERT_TRUE(wakeForRound());
    EXPECT_EQ(work_.times("handled", start_), (std::vector<int64_t>{0, 700}));
    EXPECT_EQ(loop_.deadline(), start_ + KeepAliveLoop::kAutoAfterMs + 1);

    // The automatic keep-alive once more than 1,000,000 ms have passed, and
    // again as long after that one; a clock moved short of it is no round.
    const uint64_t before = loop_.rounds();
    clock_.now = start_ + KeepAliveLoop::kAutoAfterMs;
    loop_.clockMoved();
    ASSERT_TRUE(runToDeadline());
    ASSERT_TRUE(runToDeadline());
    EXPECT_EQ(loop_.rounds(), before + 2);
    const int64_t first = KeepAliveLoop::kAutoAfterMs + 1;
    EXPECT_EQ(work_.times("raised", start_), (std::vector<int64_t>{first, 2 * first}));
    EXPECT_EQ(work_.times("handled", start_), (std::vector<int64_t>{0, 700, first, 2 * first}));
    EXPECT_EQ(loop_.deadline(), start_ + 3 * first);

    // A call live at that time gets the log line but no flag.
    work_.live = true;
    ASSERT_TRUE(runToDeadline());
    EXPECT_EQ(work_.times("raised", start_).size(), 2u);
}

TEST_F(KeepAliveLoopTest, AVideoCallTicksTheTalkerEveryTwoSecondsAndTheConferenceEveryEight) {
    work_.live = true;
    work_.videos = 1;
    clock_.now = start_ + 12345;
    const int64_t videoStart = clock_.now;
    ASSERT_TRUE(wakeForRound());  // the video call's start
    EXPECT_EQ(loop_.deadline(), videoStart + KeepAliveLoop::kTickMs);
    while (clock_.now < videoStart + 11600) {
        // A request between two ticks neither adds a tick nor moves the steps.
        if (clock_.now == videoStart + 5000) {
            clock_.now = videoStart + 5100;
            work_.flag = true;
            ASSERT_TRUE(wakeForRound());
        }
        ASSERT_TRUE(runToDeadline());
    }
    EXPECT_EQ(work_.times("talker", videoStart), (std::vector<int64_t>{1600, 3600, 5600, 7600, 9600, 11600}));
    EXPECT_EQ(work_.times("refresh", videoStart), (std::vector<int64_t>{3600, 11600}));

    // A second video call starts the count again from its start.
    clock_.now = videoStart + 11700;
    work_.videos = 2;
    ASSERT_TRUE(wakeForRound());
    while (clock_.now < videoStart + 11700 + 3600) ASSERT_TRUE(runToDeadline());
    EXPECT_EQ(work_.times("talker", videoStart + 11700), (std::vector<int64_t>{1600, 3600}));
    EXPECT_EQ(work_.times("refresh", videoStart + 11700), std::vector<int64_t>{3600});

    // The video calls end: the next tick finds none and the loop sleeps again.
    work_.videos = 0;
    ASSERT_TRUE(runToDeadline());
    EXPECT_EQ(loop_.deadline(), start_ + KeepAliveLoop::kAutoAfterMs + 1);
}

TEST_F(KeepAliveLoopTest, ARunningProbeIsStoppedAfterTheTwentiethTick) {
    // A probe started at once after the loop's start runs for 20 ticks.
    work_.probe = true;
    ASSERT_TRUE(wakeForRound());
    while (work_.probe) ASSERT_TRUE(runToDeadline());
    EXPECT_EQ(work_.times("probe stopped", start_), std::vector<int64_t>{4000});
    EXPECT_EQ(loop_.deadline(), start_ + KeepAliveLoop::kAutoAfterMs + 1);

    // One started later, when the tick count is long past 20, ends with the round its start wakes.
    clock_.now = start_ + 60000;
    work_.probe = true;
    ASSERT_TRUE(wakeForRound());
    EXPECT_EQ(work_.times("probe stopped", start_), (std::vector<int64_t>{4000, 60000}));
}

}  // namespace
