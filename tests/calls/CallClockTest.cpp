// The call clock with a hand-driven tick: it starts at the answer (ringing
// is not counted), each call window's own with two calls up, its text past
// a minute and past 99 minutes, the key
// frames and orientation messages of its ticks, and the status line's
// moving dots before the first tick.

#include "CallScreenFixture.h"
#include "foundation/NotificationNames.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;

namespace {

using CallClockTest = CallScreenTest;

size_t keyFrames(const RecordingEngine& engine, int callId) { return engine.count("keyframe " + std::to_string(callId)); }

}  // namespace

TEST_F(CallClockTest, TheClockStartsAtTheAnswerSoRingingIsNotCounted) {
    for (const auto type : {CallViewController::kOutgoing, CallViewController::kIncoming}) {
        SCOPED_TRACE(type);
        auto screen = openScreen(type, "bob", 3, false);
        postStateChange(lumoro::CALL_STATE_CHANGE, 3, "bob");  // ringing
        EXPECT_FALSE(ticks->armed()) << "no clock while the call rings";
        ticks->fire(5);
        EXPECT_EQ(screen->statusTextField()->stringValue().rfind("Connecting", 0), 0u);
        postStateChange(lumoro::CALL_STATE_CONFIRMED, 3, "bob");
        ASSERT_TRUE(ticks->armed()) << "the answer starts the clock";
        ticks->fire();
        EXPECT_EQ(screen->statusTextField()->stringValue(), "00:01");
        postStateChange(lumoro::CALL_STATE_CONFIRMED, 3, "bob");  // a renewed offer
        ticks->fire();
        EXPECT_EQ(screen->statusTextField()->stringValue(), "00:02") << "a second confirmation does not restart it";
        postStateChange(lumoro::CALL_STATE_DISCONNECTED, 3, "bob");
        EXPECT_FALSE(ticks->armed());
    }
}

TEST_F(CallClockTest, AScreenWhoseCallWasNeverAnsweredLeavesTheRunningClockAlone) {
    auto answered = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 3, "bob");
    ticks->fire(4);
    auto refused = openScreen(CallViewController::kOutgoing, "nobody", 5, false);
    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 5, "nobody");
    EXPECT_FALSE(refused->callWindow()->isVisible());
    ASSERT_TRUE(ticks->armed());
    ticks->fire();
    EXPECT_EQ(answered->statusTextField()->stringValue(), "00:05");
}

// With two calls up each window counts its own call from its own answer,
// and the end of one leaves the other's clock running.
TEST_F(CallClockTest, TwoCallsUpEachCountTheirOwnTime) {
    auto bob = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 3, "bob");
    ticks->fire(10);
    auto carol = openScreen(CallViewController::kIncoming, "carol", 4, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 4, "carol");
    ticks->fire(5);
    EXPECT_EQ(bob->statusTextField()->stringValue(), "00:15");
    EXPECT_EQ(carol->statusTextField()->stringValue(), "00:05");
    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 4, "carol");
    ASSERT_TRUE(ticks->armed()) << "the end of carol's call stopped bob's clock";
    ticks->fire();
    EXPECT_EQ(bob->statusTextField()->stringValue(), "00:16");
}

TEST_F(CallClockTest, TheClockCountsMinutesWithoutAnUpperBound) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    EXPECT_EQ(screen->statusTextField()->stringValue(), "Connecting...");
    EXPECT_TRUE(screen->isAnimating());
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 3, "bob");
    ASSERT_TRUE(ticks->armed());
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
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 3, "bob");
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
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 1001, "carol");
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
            // A screen's clock, as one still open at the end is never destroyed.
            lumoro::CallClock::setTickSourceFactory(nullptr);
            (new lumoro::CallClock)->start([] {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
