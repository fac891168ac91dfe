// The call clock with a hand-driven tick: its text past a minute and past
// 99 minutes, the key frames and orientation messages of its ticks, and the
// status line's moving dots before the first tick.

#include "CallScreenFixture.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;

namespace {

using CallClockTest = CallScreenTest;

size_t keyFrames(const RecordingEngine& engine, int callId) { return engine.count("keyframe " + std::to_string(callId)); }

}  // namespace

TEST_F(CallClockTest, TheClockCountsMinutesWithoutAnUpperBound) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    ASSERT_TRUE(ticks->armed()) << "the clock starts when the window opens";
    EXPECT_EQ(screen->statusTextField()->stringValue(), "Connecting...");
    EXPECT_TRUE(screen->isAnimating());
    ticks->fire(59);
    EXPECT_EQ(screen->statusTextField()->stringValue(), "00:59");
    EXPECT_FALSE(screen->isAnimating()) << "the first tick ends the dots";
    ticks->fire();
    EXPECT_EQ(screen->statusTextField()->stringValue(), "01:00");
    ticks->fire(99 * 60);
    EXPECT_EQ(screen->statusTextField()->stringValue(), "100:00");
    screen->StopTimer();
    EXPECT_EQ(screen->statusTextField()->stringValue(), "00:00");
    EXPECT_FALSE(ticks->armed());
    screen->StartTimer();
    ticks->fire();
    EXPECT_EQ(screen->statusTextField()->stringValue(), "00:01");
}

TEST_F(CallClockTest, TicksAskForKeyFramesUnlessOnHoldAndSendTenOrientationMessagesAtMost) {
    video->videoStarted = 1;
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, true);
    EXPECT_FALSE(screen->mShowCamera());
    ticks->fire(12);
    EXPECT_TRUE(screen->mShowCamera());
    EXPECT_EQ(keyFrames(*engine, 3), 12u);
    EXPECT_EQ(video->count("orientation 3 landscape"), 10u);
    screen->doHoldPhone();
    ticks->fire(5);
    EXPECT_EQ(keyFrames(*engine, 3), 12u) << "no key frames on hold";
    screen->doHoldPhone();
    uitest::pumpFor(0.02);

    auto ended = openScreen(CallViewController::kOutgoing, "carol", 1001, true);
    video->clear();
    ticks->fire(3);
    EXPECT_EQ(video->count("orientation"), 0u) << "a call id above 1000 gets no orientation message";
}

TEST_F(CallClockTest, TheStatusLineDotsCycle) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        screen->animationStep();
        seen.push_back(screen->statusTextField()->stringValue());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Connecting.", "Connecting..", "Connecting...", "Connecting."}));
    screen->setString("ab");
    screen->animationStep();
    EXPECT_EQ(screen->statusTextField()->stringValue(), "ab.");
    // The real timer moves the dots too.
    screen->setString("Connecting...");
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->statusTextField()->stringValue() == "Connecting."; }, 3));
}

TEST(CallClockExit, AClockStillRunningWhenTheProcessEndsEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            lumoro::CallClock::shared().setTickSourceFactory(nullptr);
            lumoro::CallClock::shared().start([] {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
