// The conversation screen's banner while the phone is offline: it says
// "Waiting for network" (or "Connecting" while a registration is under
// way) from the moment it is built or the connection goes, through
// openings and a call's end, which would otherwise tell "connected"; once
// the connection is back it says "Connected" and leaves a second later.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"

namespace chatuitest {
namespace {

using Banner = ConnectionStatusViewControllerView;
constexpr int32_t kContact = 504;

// The connection as the application's watch tells it.
class ScriptedConnection : public ConnectionStateSource {
public:
    int32_t bannerState() const override { return state; }
    std::shared_ptr<void> watch(std::function<void()> changed) override {
        auto held = std::make_shared<std::function<void()>>(std::move(changed));
        watcher = held;
        return held;
    }
    void become(int32_t next) {
        state = next;
        if (auto held = watcher.lock()) (*held)();
    }
    int32_t state = Banner::WaitingNetwork;
    std::weak_ptr<std::function<void()>> watcher;
};

class ConnectionBannerStateTest : public ConversationTest {
protected:
    std::shared_ptr<ConnectionStateSource> connection() override { return link; }
    void open() {
        UsersManager::sharedManager().add({TL_userContact::create(kContact, "Cleo", "Contact", 0, "7881000504",
                                                                  nullptr, TL_userStatusOffline::create(1))});
        screen->setCurrentConversation(TL_conversation::create(TL_peerUser::create(kContact), 0, 0,
                                                               chatstoretest::kNow, nullptr, 0, 0, chatstoretest::kNow));
        settle();
    }
    bool bannerShown() { return !screen->connectionController()->isHidden(); }
    bool bannerGone() { return testsupport::pumpUntil([&] { return !bannerShown(); }, 15); }
    std::shared_ptr<ScriptedConnection> link = std::make_shared<ScriptedConnection>();
};

TEST_F(ConnectionBannerStateTest, OfflineTheBannerSaysSoThroughOpeningsAndACallsEndAndLeavesOnceBack) {
    auto banner = screen->banner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->state(), Banner::WaitingNetwork) << "built while offline";
    EXPECT_EQ(banner->field()->stringValue().rfind("Waiting for network", 0), 0u) << banner->field()->stringValue();

    // An opening says "connected" only while connected.
    open();
    EXPECT_EQ(banner->state(), Banner::WaitingNetwork);
    EXPECT_TRUE(bannerShown());
    // A call speaks on the banner; its end gives it back to the connection.
    screen->setBannerState(Banner::VoiceChat);
    EXPECT_EQ(banner->state(), Banner::VoiceChat);
    screen->setBannerState(Banner::Updated);
    EXPECT_EQ(banner->state(), Banner::WaitingNetwork);
    EXPECT_TRUE(bannerShown());

    link->become(Banner::Connecting);
    EXPECT_EQ(banner->state(), Banner::Connecting);
    EXPECT_EQ(banner->field()->stringValue().rfind("Connecting", 0), 0u) << banner->field()->stringValue();
    link->become(Banner::Connected);
    EXPECT_EQ(banner->state(), Banner::Connected);
    EXPECT_EQ(banner->field()->stringValue(), "Connected");
    EXPECT_TRUE(bannerGone()) << "connected hides itself";

    // Lost again while the banner is hidden: it comes back and stays.
    link->become(Banner::WaitingNetwork);
    EXPECT_EQ(banner->state(), Banner::WaitingNetwork);
    EXPECT_TRUE(bannerShown());
    open();
    EXPECT_EQ(banner->state(), Banner::WaitingNetwork);
    link->become(Banner::Connected);
    EXPECT_TRUE(bannerGone());
    open();
    EXPECT_EQ(banner->state(), Banner::Connected);
    EXPECT_TRUE(bannerGone());
}

// Back during a call, the call keeps the banner: "connected" replaces only
// what the connection itself showed.
TEST_F(ConnectionBannerStateTest, BackDuringACallLeavesTheCallsState) {
    auto banner = screen->banner();
    ASSERT_TRUE(banner);
    link->become(Banner::Connected);
    open();
    ASSERT_TRUE(bannerGone());
    screen->setBannerState(Banner::VoiceChat);
    // A registration's moment offline (registering, then registered at once)
    // gives the call's bar back, not "connected", which would hide it.
    link->become(Banner::Connecting);
    link->become(Banner::Connected);
    EXPECT_EQ(banner->state(), Banner::VoiceChat);
    link->become(Banner::WaitingNetwork);
    EXPECT_EQ(banner->state(), Banner::WaitingNetwork) << "the loss is told over the call";
    screen->setBannerState(Banner::VideoChat);
    EXPECT_EQ(banner->state(), Banner::VideoChat);
    link->become(Banner::Connected);
    EXPECT_EQ(banner->state(), Banner::VideoChat);
    screen->setBannerState(Banner::Updated);
    EXPECT_EQ(banner->state(), Banner::Updated);
    EXPECT_TRUE(bannerGone());
}

// A call placed while the banner slides out (just after an opening's
// "connected"): the call's bar comes in and stays; the slide out, ending
// after it, neither hides the banner nor gives the list its full height.
TEST_F(ConnectionBannerStateTest, ACallsBarShownWhileTheBannerSlidesOutStays) {
    auto banner = screen->banner();
    ASSERT_TRUE(banner);
    link->become(Banner::Connected);
    open();
    const double height = screen->view()->bounds().height();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return banner->frame().minY() >= height; }, 15)) << "the banner leaves";
    ASSERT_TRUE(bannerShown()) << "still sliding out";
    screen->setBannerState(Banner::VoiceChat);
    const double underTheBar = height - screen->lastBottomOffsetY() - 20;
    EXPECT_TRUE(testsupport::pumpUntil([&] { return screen->scrollView()->frame().height() == underTheBar; }, 5))
        << screen->scrollView()->frame().height() << " for " << underTheBar;
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(banner->state(), Banner::VoiceChat);
    EXPECT_EQ(banner->frame().minY(), height - 20);
}

// The call's bar belongs to the conversation it was placed from: another
// opened meanwhile says "connected" (and hides it), the call's opened again
// shows the bar again, and the call's end takes it away.
TEST_F(ConnectionBannerStateTest, TheCallsBarComesBackWithItsConversation) {
    auto banner = screen->banner();
    ASSERT_TRUE(banner);
    link->become(Banner::Connected);
    open();
    screen->setBannerState(Banner::VoiceChat);
    ASSERT_EQ(banner->state(), Banner::VoiceChat);
    UsersManager::sharedManager().add({TL_userContact::create(kContact + 1, "Otto", "Other", 0, "7881000505", nullptr,
                                                              TL_userStatusOffline::create(1))});
    screen->setCurrentConversation(TL_conversation::create(TL_peerUser::create(kContact + 1), 0, 0, chatstoretest::kNow,
                                                           nullptr, 0, 0, chatstoretest::kNow));
    settle();
    EXPECT_EQ(banner->state(), Banner::Connected);
    EXPECT_TRUE(bannerGone());
    link->become(Banner::Connecting);
    link->become(Banner::Connected);
    EXPECT_EQ(banner->state(), Banner::Connected) << "a moment offline brings no call's bar here";
    EXPECT_TRUE(bannerGone());
    open();
    EXPECT_EQ(banner->state(), Banner::VoiceChat);
    EXPECT_TRUE(bannerShown());
    open();
    EXPECT_EQ(banner->state(), Banner::VoiceChat) << "opened twice";
    screen->setBannerState(Banner::Updated);
    EXPECT_TRUE(bannerGone());
    open();
    EXPECT_EQ(banner->state(), Banner::Connected) << "the call is over";
}

}  // namespace
}  // namespace chatuitest
