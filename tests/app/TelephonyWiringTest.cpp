// The shell on the real telephony service: its notices answered through the
// delegate, the SIP registration on kamailio that the keep-alive step
// follows, the headless re-provisioning and the tear-down at logout.

#include "ShellFixture.h"
#include "app/CallScreensShellAdapter.h"
#include "app/ConversationCallScreens.h"
#include "app/FrontCallWindowOpener.h"
#include "app/ToolbarActions.h"
#include "app/TelephonyShellAdapter.h"
#include "calls/CallViewController.h"
#include "calls/CallWindow.h"
#include "calls/ShowDailPadToolbarViewController.h"
#include "uikit/menus/OVPopover.h"
#include "platform/ui/DesktopNotifications.h"
#include "service/control/ResponseMessageQueue.h"
#include "telephony/TelephonyControlAdapter.h"
#include "testsupport/Kamailio.h"

namespace apptest {
namespace {

// Takes the place of the desktop's notices. Delivered notices are kept in order, and so is the
// activation handler, so a test can play the user's part by calling the handler with a notice's
// userInfo and either a typed text or nullopt for a plain click.
class RecordingNotices : public plat::DesktopNotifications {
public:
    std::vector<plat::DesktopNotice> delivered;
    plat::NoticeActivation handler;
    void deliver(const plat::DesktopNotice& notice) override { delivered.push_back(notice); }
    void setActivationHandler(plat::NoticeActivation activation) override { handler = std::move(activation); }
    bool usesNotificationService() const override { return true; }
};

class RealTelephonyTest : public ShellTest {
protected:
    // The order breaks a circle: the login screens need the control adapter, the adapter needs the
    // center, and the center's links need the login screens' provisioning chain. So the center
    // starts unlinked and gets its real links once the screens exist. The context is filled here
    // because the tests call launch() only afterwards.
    void SetUp() override {
        ShellTest::SetUp();
        center = lumoro::phoneCallCenter::create({store.get(), &api, defaults.get(), &controlEvents},
                                                 lumoro::TelephonyLinks::unlinked());
        control = std::make_unique<lumoro::TelephonyControlAdapter>(*center);
        shell = std::make_unique<lumoro::TelephonyShellAdapter>(*center);
        makeLoginScreens(control.get());
        lumoro::TelephonyLinks links = lumoro::TelephonyLinks::unlinked();
        links.provisioning = loginScreens->chain();
        links.notifications = notices;
        center->setLinks(links);
        context.telephony = shell.get();
        context.controlTelephony = control.get();
        context.notifications = notices;
    }
    // Also runs when a derived SetUp skipped or failed before the center was created, hence the
    // null check. The SIP side goes down first, while the rest of the fixture still stands.
    void TearDown() override {
        if (center) center->tearDownSip();
        ShellTest::TearDown();
    }

    // Members are destroyed in reverse order, so this order matters: the two adapters, built on a
    // reference to the center, go before the fixture's hold on it, and the event queue whose
    // address the center was given goes last.
    lumoro::ResponseMessageQueue controlEvents;
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    std::shared_ptr<lumoro::phoneCallCenter> center;
    std::unique_ptr<lumoro::TelephonyControlAdapter> control;
    std::unique_ptr<lumoro::TelephonyShellAdapter> shell;
};

TEST_F(RealTelephonyTest, NoticeReplyGoesToTheNoticesSenderNotTheOpenConversation) {
    launch();
    ASSERT_TRUE(signIn());
    chat->addUser({1, "1001", "Dave"});
    chat->addUser({2, "1002", "Erin"});
    // Erin's conversation is open while the notice comes from Dave, so a reply sent to the open
    // conversation would show up with id 2 instead of 1.
    rightPane().showConversation({2, "1002", "Erin"}, {});
    center->showNotification(std::string("1001"), std::string("are you there?"));
    ASSERT_EQ(notices->delivered.size(), 1u);
    ASSERT_TRUE(notices->handler);
    // The reply finds its way by this value alone: it is handed back to the handler just as the
    // notice carried it.
    const plat::Value userInfo = notices->delivered.front().userInfo;

    notices->handler(userInfo, std::string("on my way"));
    ASSERT_TRUE(uitest::pumpUntil([&] { return !chat->refusedTexts().empty(); }));
    EXPECT_EQ(chat->refusedTexts().front().first.id, 1);
    EXPECT_EQ(chat->refusedTexts().front().second, "on my way");

    // Clicking the notice without typing sends nothing.
    notices->handler(userInfo, std::nullopt);
    // That nothing is sent can only be seen after giving a wrongly sent text time to arrive; the
    // count then still stands at the one reply from above.
    uitest::pumpFor(0.1);
    EXPECT_EQ(chat->refusedTexts().size(), 1u);
}

// The call screens in the shell: the toolbar's dial pad hosts the call
// screens' pad (the other popovers keep their empty hosts), and a call the
// shell asks a window for gets the call screens' window with its setup.
TEST_F(RealTelephonyTest, TheCallScreensHostTheDialPadAndOpenTheShellsCallWindows) {
    lumoro::CallScreenContext callContext{center.get(), store.get(), &api, defaults.get(), &controlEvents};
    lumoro::CallScreensShellAdapter screens(callContext);
    context.callScreens = &screens;
    launch();
    ASSERT_TRUE(signIn());
    auto& actions = *delegate->toolbarActions();
    actions.showDailpad();
    ASSERT_FALSE(actions.shownPopovers().empty());
    const auto pad = std::dynamic_pointer_cast<lumoro::ShowDailPadToolbarViewController>(
        actions.shownPopovers().back()->viewController());
    ASSERT_TRUE(pad) << "the dial pad popover hosts the call screens' pad";
    EXPECT_TRUE(pad->dailpadView());
    EXPECT_FALSE(screens.toolbarScreen(lumoro::ToolbarPopoverKind::MeetingKey, {0, 0, 10, 10}));

    // The list of open windows belongs to the class, not to the fixture, so the test compares with
    // the count before the call instead of expecting exactly one window.
    const size_t before = lumoro::CallWindow::openWindows().size();
    delegate->openCallWindow({.number = "7881000002", .callId = 4, .hasVideo = true, .meetingKey = "123456"});
    ASSERT_EQ(lumoro::CallWindow::openWindows().size(), before + 1);
    const auto window = lumoro::CallWindow::openWindows().back();
    EXPECT_TRUE(window->isVisible());
    const auto& screen = *window->callViewController();
    EXPECT_EQ(screen.mCallPhone(), "7881000002");
    EXPECT_EQ(screen.mCallid(), 4);
    EXPECT_TRUE(screen.mHasIncomingVideo());
    // A missing key reads as an empty text here, so it fails the comparison instead of throwing.
    EXPECT_EQ(screen.mMeetingKey().value_or(""), "123456");
    window->callViewController()->doExitCall();
    // Emptied so that the window does not stay in the shared list for the tests that follow.
    lumoro::CallWindow::openWindows().clear();
    // The adapter above is a local of this test, while the context lives on into TearDown;
    // pointing it back at the fixture's own screens keeps it from holding a dead address.
    context.callScreens = &callScreens;
}

// A call placed by the call screens themselves (a meeting rejoined) opens a
// call window in front at the openers' level, with the request's setup.
TEST_F(RealTelephonyTest, TheOpenerOfCallWindowsShowsTheRequestsWindowInFront) {
    lumoro::CallScreenContext callContext{center.get(), store.get(), &api, defaults.get(), &controlEvents};
    auto opener = lumoro::FrontCallWindowOpener::make(callContext, lumoro::CallScreenLinks::unlinked());
    launch();
    ASSERT_TRUE(signIn());
    lumoro::CallWindowRequest request;
    request.user = lumoro::CallParty{"7881000009", "Hilda Host", "", false};
    request.callPhone = "7881000009";
    request.callId = 6;
    request.hasVideo = true;
    request.meetingHostId = "7881000009";
    request.meetingKey = "654321";
    const size_t before = lumoro::CallWindow::openWindows().size();
    const auto screen = opener->openCallWindow(request);
    ASSERT_TRUE(screen);
    ASSERT_EQ(lumoro::CallWindow::openWindows().size(), before + 1);
    const auto window = lumoro::CallWindow::openWindows().back();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->level(), lumoro::CallWindow::kOpenerLevel);
    // The returned screen is the very controller in the window, so the checks below on the screen
    // hold for what the window shows.
    EXPECT_EQ(window->callViewController(), screen);
    EXPECT_EQ(screen->mCallType(), 2);
    EXPECT_EQ(screen->mCallid(), 6);
    EXPECT_TRUE(screen->mHasIncomingVideo());
    EXPECT_EQ(screen->mMeetingKey().value_or(""), "654321");
    ASSERT_TRUE(screen->user());
    EXPECT_EQ(screen->user()->name, "Hilda Host");
    screen->doExitCall();
    lumoro::CallWindow::openWindows().clear();
}

// A conversation's call items on the call screens, with no SIP agent: each
// call is refused by the engine, which is shown instead of a call window;
// the desktop share goes to the picker.
TEST_F(RealTelephonyTest, TheConversationsRefusedCallsAreShownWithoutAWindowAndTheShareOpensThePicker) {
    lumoro::CallScreenContext callContext{center.get(), store.get(), &api, defaults.get(), &controlEvents};
    std::vector<std::string> failures, shares;
    lumoro::ConversationCallScreens::Links links;
    links.showFailure = [&](const std::string& number) { failures.push_back(number); };
    links.shareDesktop = [&](const std::string& number) { shares.push_back(number); };
    lumoro::ConversationCallScreens calls(callContext, lumoro::CallScreenLinks::unlinked(), links);
    std::vector<int> banner;
    // The callback records each state it is given, so an empty list later proves it was never
    // called.
    const lumoro::ConversationCallPeer bob{"bob", "Bob", [&](int state) { banner.push_back(state); }};
    const size_t before = lumoro::CallWindow::openWindows().size();
    calls.voiceCall(bob);
    calls.makeVideoCall(bob);
    calls.monitorCall(bob);
    // One entry for each of the three calls, holding the peer's first field "bob" and not the
    // display name "Bob".
    EXPECT_EQ(failures, (std::vector<std::string>{"bob", "bob", "bob"}));
    EXPECT_EQ(lumoro::CallWindow::openWindows().size(), before);
    EXPECT_FALSE(calls.lastCallWindow());
    EXPECT_TRUE(banner.empty()) << "no in-call banner for a refused call";
    calls.desktopShare(bob);
    EXPECT_EQ(shares, (std::vector<std::string>{"bob"}));
}

// One kamailio serves the whole suite. Its log therefore grows from test to test, and log checks
// must be relative to a count taken beforehand.
class RegistrationTest : public RealTelephonyTest {
protected:
    // A null pointer after this means there is no running server, whether it is not installed or
    // did not start; SetUp tells the two apart, skipping for the first and failing for the second.
    static void SetUpTestSuite() {
        if (!testsupport::Kamailio::available()) return;
        kamailio = new testsupport::Kamailio();
        if (!kamailio->start()) {
            delete kamailio;
            kamailio = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete kamailio;
        kamailio = nullptr;
    }
    void SetUp() override {
        // The skip returns from SetUp at once, so the telephony objects are not created on this
        // path.
        if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
        ASSERT_NE(kamailio, nullptr) << "kamailio did not start";
        registrar = testsupport::OrganisationRegistrar::of(*kamailio);
        RealTelephonyTest::SetUp();
    }
    // Signing in is not enough: registration finishes later, so this pumps for up to 10 s until
    // the center has a non-zero time of a last successful registration.
    bool signInAndRegister() {
        launch();
        return signIn() && uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10);
    }

    static inline testsupport::Kamailio* kamailio = nullptr;
};

TEST_F(RegistrationTest, KeepAliveFollowsTheRegistrationAndLogoutTearsItDown) {
    const size_t registersBefore = kamailio->countInLog("REQ REGISTER");
    ASSERT_TRUE(signInAndRegister());
    EXPECT_GT(kamailio->countInLog("REQ REGISTER"), registersBefore);

    // Cleared so that the next check sees only what becoming active asks for: exactly one
    // keep-alive, of 600.
    engineKeepAlives.clear();
    delegate->applicationDidBecomeActive();
    EXPECT_EQ(engineKeepAlives, std::vector<int>{600});
    // A last registration more than 900 s back: no keep-alive request.
    center->setClock([] { return lumoro::sqlBase::getCurrentTime() + 1000; });
    delegate->networkStatusChanged(plat::ReachabilityStatus::ViaWiFi);
    // With the clock 1000 s ahead, the registration just made looks at least 1000 s old, past the
    // 900 s limit. The one entry is still the earlier 600.
    EXPECT_EQ(engineKeepAlives.size(), 1u);
    center->setClock([] { return lumoro::sqlBase::getCurrentTime(); });

    // Counted before the logout, so that the wait below needs a further REGISTER: with 2 logged by
    // now, it waits for the third.
    const size_t registersSignedIn = kamailio->countInLog("REQ REGISTER");
    delegate->logoutWithForce(false);
    EXPECT_FALSE(center->mUacSetup());
    EXPECT_NE(delegate->loginWindow(), nullptr);
    // The agent takes its binding back from the registrar.
    EXPECT_TRUE(kamailio->waitForLog("REQ REGISTER", 10, registersSignedIn + 1));

    // Signed out there is no token: the keep-alive fetches nothing.
    service.clearRequests();
    delegate->applicationDidBecomeActive();
    uitest::pumpFor(0.3);
    EXPECT_TRUE(service.requestsTo("GET", "/restapi/provisioning/pbx/").empty());
    EXPECT_FALSE(center->mUacSetup());
}

TEST_F(RegistrationTest, KeepAliveWithoutAnAgentFetchesTheProvisioningAgain) {
    ASSERT_TRUE(signInAndRegister());
    // Only the agent is taken down; unlike after a logout, the user stays signed in, which is what
    // lets the keep-alive step fetch the provisioning.
    ASSERT_TRUE(center->tearDownSip());
    // Drops the requests recorded during sign-in, which could otherwise satisfy the wait for a new
    // provisioning request.
    service.clearRequests();
    engineKeepAlives.clear();
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(engineKeepAlives.empty());
    ASSERT_TRUE(waitForRequest("GET", "/restapi/provisioning/pbx/"));
    // The request alone does not prove recovery; the agent is set up again only after the answer
    // has been handled, hence the second wait.
    EXPECT_TRUE(uitest::pumpUntil([&] { return center->mUacSetup(); }, 10));
}

}  // namespace
}  // namespace apptest
