// The control interface driving a call screen: the microphone level with
// out-of-range and non-numeric values, mute and unmute, hold twice, hang-up.

#include "CallScreenFixture.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Slider.h"
#include "uikit/text/OVTextField.h"
#include "service/control/ResponseAgentStatus.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;

namespace {

class CallControlInterfaceTest : public CallScreenTest {
protected:
    void SetUp() override {
        CallScreenTest::SetUp();
        startControl();
    }
    std::string agentStatus() { return controlGet("/agentStatus?").value("value", std::string("?")); }
};

}  // namespace

TEST_F(CallControlInterfaceTest, MicrophoneVolumeIsScaledClampedAndReadAsANumber) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    struct Case {
        const char* volume;
        int slider;
    };
    // 128 / 255 * 30 = 15.06, truncated; text that is no number reads as 0.
    const std::vector<Case> cases = {{"255", 30}, {"128", 15}, {"-5", 0}, {"300", 30}, {"1e9", 30},
                                     {"abc", 0},  {"64.5", 7}, {"12abc", 1}, {"", 0}};
    int previous = screen->micSlider()->intValue();
    for (const Case& c : cases) {
        // A value away from the expected one first, so every change is seen.
        screen->micSlider()->setIntValue(c.slider == 20 ? 21 : 20);
        previous = screen->micSlider()->intValue();
        const plat::Value reply = controlGet(std::string("/setMicVolume?volume=") + c.volume);
        EXPECT_EQ(reply.value("code", -1), 0) << c.volume;
        EXPECT_TRUE(uitest::pumpUntil([&] { return screen->micSlider()->intValue() != previous; }, 5)) << c.volume;
        EXPECT_EQ(screen->micSlider()->intValue(), c.slider) << c.volume;
    }
    EXPECT_FALSE(defaults->has("miclevel")) << "the control interface does not store the level";
}

TEST_F(CallControlInterfaceTest, MuteThenUnmuteRestoresTheSlider) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    screen->micSlider()->setIntValue(22);
    controlGet("/setMicMute?mute=1");
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->micSlider()->intValue() == 0; }));
    EXPECT_EQ(screen->value(), 22);
    controlGet("/setMicMute?mute=0");
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->micSlider()->intValue() == 22; }));
    EXPECT_EQ(controlGet("/setMicMute?mute=maybe").value("value", std::string()), "Fail");
}

TEST_F(CallControlInterfaceTest, HoldTwiceGoesToHoldAndBackToTalk) {
    for (int32_t type : {CallViewController::kOutgoing, CallViewController::kIncoming}) {
        auto screen = openScreen(type, "bob", 3, false);
        EXPECT_EQ(agentStatus(), "Out_Ring") << "every screen rings first";
        postStateChange(lumoro::CALL_STATE_CONFIRMED, 3, "bob");
        controlGet("/hold?");
        ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mIsHold(); }));
        EXPECT_EQ(agentStatus(), "In_Hold");
        controlGet("/hold?");
        ASSERT_TRUE(uitest::pumpUntil([&] { return !screen->mIsHold(); }));
        EXPECT_EQ(agentStatus(), type == CallViewController::kOutgoing ? "Out_Talk" : "In_Talk");
        screen->doExitCall();
        uitest::pumpFor(0.05);
    }
}

TEST_F(CallControlInterfaceTest, HangupClosesTheWindowAndTheStatusReadsNone) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    ASSERT_TRUE(screen->callWindow()->isVisible());
    controlGet("/hangup?");
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screen->callWindow()->isVisible(); }));
    EXPECT_EQ(agentStatus(), "None");
    EXPECT_EQ(screen->statusTextField()->stringValue(), "00:00");
    // A closed screen takes no further commands.
    const int level = screen->micSlider()->intValue();
    controlGet("/setMicVolume?volume=0");
    uitest::pumpFor(0.2);
    EXPECT_EQ(screen->micSlider()->intValue(), level);
}

// Two calls on screen: the control interface's hold and hang-up go to the
// call that is up (none up: the newest), one call each time. Bob's call is
// up, carol's (the newer) held: a hold holds bob's and leaves carol's held,
// the next resumes carol's alone; a hang-up ends carol's call and keeps bob's.
TEST_F(CallControlInterfaceTest, WithTwoCallsHoldAndHangUpGoToTheCallThatIsUp) {
    auto bob = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 3, "bob");
    auto carol = openScreen(CallViewController::kIncoming, "carol", 4, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 4, "carol");
    carol->doHoldPhone();
    ASSERT_TRUE(carol->mIsHold());

    controlGet("/hold?");
    ASSERT_TRUE(uitest::pumpUntil([&] { return bob->mIsHold(); }));
    EXPECT_TRUE(carol->mIsHold()) << "the hold resumed the other call";
    controlGet("/hold?");
    ASSERT_TRUE(uitest::pumpUntil([&] { return !carol->mIsHold(); }));
    EXPECT_TRUE(bob->mIsHold()) << "the resume took both calls back";

    controlGet("/hangup?");
    ASSERT_TRUE(uitest::pumpUntil([&] { return !carol->callWindow() || !carol->callWindow()->isVisible(); }));
    ASSERT_TRUE(bob->callWindow());
    EXPECT_TRUE(bob->callWindow()->isVisible()) << "the hang-up ended every call";
    controlGet("/hangup?");
    EXPECT_TRUE(uitest::pumpUntil([&] { return !bob->callWindow() || !bob->callWindow()->isVisible(); }));
}
