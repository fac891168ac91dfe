// The main window's toolbar after a real sign-in against the test service:
// its entries, the agent status as the status service answers it, the
// local-camera button over the store's camera table, and where the popovers
// open for given pane sizes.

#include <algorithm>
#include <chrono>

#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/AgentStatusButton.h"
#include "app/AgentStatusMenu.h"
#include "app/MainWindowToolbar.h"
#include "app/PhoneOfflineMark.h"
#include "app/PhoneOnlineWatch.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PushChannelNames.h"
#include "telephony/TelephonyNames.h"
#include "app/ToolbarActions.h"
#include "media/pickers/OVImagePicker.h"
#include "app/ToolbarItemIdentifiers.h"
#include "app/ToolbarPopoverPlacement.h"
#include "media/images/OVAvatarImageView.h"
#include "uikit/images/BTRImageView.h"
#include "app/neighbours/LocalCameraPreview.h"
#include "platform/core/Log.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Toolbar.h"
#include "service/control/ResponseAgentStatus.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVMenuController.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/text/OVTextField.h"

namespace {

using namespace std::chrono_literals;
using apptest::ShellTest;
using testsupport::Reply;

constexpr const char* kStatusPath = "/v1.4/quibcc/";

// Discovery as the toolbar sees it, with the preview's state kept the way
// the engine keeps it.
class DiscoveredCameras : public lumoro::LocalCameraPreview {
public:
    std::vector<std::string> found;
    std::vector<std::string> started;
    int status = 0;
    int stops = 0;
    int resets = 0;

    int getOnvifPreviewStatus() override { return status; }
    std::vector<std::string> getAllCameraIpAddress() override { return found; }
    void startOnvifPreview(const std::string& urls) override {
        started.push_back(urls);
        status = 1;
    }
    void stopOnvifPreview() override {
        ++stops;
        status = 0;
    }
    void resetRtspCamera() override { ++resets; }
};

class ToolbarTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        context.cameras = &cameras;
    }

    plat::Toolbar& toolbar() { return *delegate->mainWindowToolbar()->toolbar(); }
    lumoro::AgentStatusMenu& status() { return *delegate->agentStatusMenu(); }
    lumoro::ToolbarActions& actions() { return *delegate->toolbarActions(); }
    std::string statusTitle() {
        return status().userstatusToolbarItem()->titleForState(lumoro::AgentStatusButton::Normal);
    }

    std::vector<std::string> identifiers() {
        std::vector<std::string> ids;
        for (const auto& item : toolbar().items()) ids.push_back(item->itemIdentifier());
        return ids;
    }

    // Signs in with the first status read answered as given.
    void signInWithStatus(Reply reply) {
        service.reply("GET", kStatusPath, std::move(reply));
        launch();
        ASSERT_TRUE(signIn());
    }

    bool waitForTitle(const std::string& title, double seconds = 15) {
        return uitest::pumpUntil([&] { return statusTitle() == title; }, seconds);
    }

    // Runs a menu entry as its row would, from the menu the popover shows.
    void chooseFromShownMenu(size_t index) {
        auto controller = std::dynamic_pointer_cast<lumoro::OVMenuController>(status().menuPopover()->contentViewController());
        ASSERT_TRUE(controller);
        const auto item = controller->menu()->items().at(index);
        status().menuPopover()->close();
        lumoro::blockAction(*item)(std::any());
    }

    void clickStatusButton() {
        auto& button = *status().userstatusToolbarItem();
        const plat::Rect b = button.bounds();
        const plat::Point centre = button.convertPointTo({b.midX(), b.midY()}, nullptr);
        plat::synth::mouseDown(*delegate->mainWindow(), centre);
        plat::synth::mouseUp(*delegate->mainWindow(), centre);
        uitest::pumpFor(0.05);
    }

    DiscoveredCameras cameras;
};

// Five rounds of Log Out and sign-in: each new toolbar holds the same
// entries, one switch-camera button among them, and its user button shows
// the own picture, not the placeholder.
TEST_F(ToolbarTest, EverySignInBuildsTheSameEntriesWithTheOwnPicture) {
    signInWithStatus(Reply::json({{"status", "Available"}}));
    const std::vector<std::string> first = identifiers();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto& bar = *delegate->mainWindowToolbar();
        ASSERT_TRUE(uitest::pumpUntil([&] {
            return bar.ownAvatar() && bar.ownAvatar()->image() &&
                   bar.userHeadToolbarItem()->image() == bar.ownAvatar()->image();
        })) << "the user button shows the own picture";
        EXPECT_EQ(identifiers(), first);
        const auto ids = identifiers();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), lumoro::SwitchLocalCameraItemIdentifier), 1);
        delegate->logoutWithForce(false);
        ASSERT_TRUE(signIn());
    }
}

TEST_F(ToolbarTest, AfterSignInTheToolbarHoldsNineEntriesAndTheStatusFollowsTheService) {
    testsupport::ReplyGate statusHeld;
    Reply late = Reply::json({{"status", "Available"}});
    late.gate = statusHeld.gate();
    signInWithStatus(late);

    EXPECT_EQ(identifiers(), (std::vector<std::string>{
                                 lumoro::SaveToolbarItemIdentifier, plat::kToolbarSeparatorItemIdentifier,
                                 plat::kToolbarSpaceItemIdentifier, lumoro::UserStatusBarItemIdentifier,
                                 lumoro::SwitchLocalCameraItemIdentifier, lumoro::showLocalCameraItemIdentifier,
                                 lumoro::DailpadToolbarItemIdentifier, lumoro::MeetingKeyToolBarItemIdentifier,
                                 lumoro::SearchToolbarItemIdentifier}));
    // The user-id field was built and is not on the bar.
    ASSERT_TRUE(delegate->mainWindowToolbar()->userinfoToolbarItem());
    EXPECT_FALSE(delegate->mainWindowToolbar()->userinfoToolbarItem()->window());
    // The content keeps its size under the toolbar.
    EXPECT_EQ(delegate->mainWindow()->contentView()->frame().height(), delegate->mainWindow()->contentRect().height());

    EXPECT_EQ(statusTitle(), "NA");
    // The title is drawn beside the dot, not across it.
    EXPECT_GE(status().userstatusToolbarItem()->frame().minX(), status().imageStatus()->frame().maxX());
    EXPECT_EQ(status().imageStatusName(), "");
    statusHeld.open();
    ASSERT_TRUE(waitForTitle("Available"));
    EXPECT_EQ(status().imageStatusName(), "availablestatus");

    // Choosing "On Break" posts status=2; the service answers otherwise and
    // the display shows the answer, only once it has come.
    testsupport::ReplyGate answerHeld;
    Reply answer = Reply::json({{"status", "Logged Out"}});
    answer.gate = answerHeld.gate();
    service.reply("POST", kStatusPath, answer);
    clickStatusButton();
    ASSERT_TRUE(status().menuPopover()->isShown());
    clickStatusButton();  // open already: no second popover
    EXPECT_TRUE(status().menuPopover()->isShown());
    chooseFromShownMenu(1);
    auto posted = waitForRequest("POST", kStatusPath);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, "status=2");
    EXPECT_EQ(statusTitle(), "Available");
    answerHeld.open();
    ASSERT_TRUE(waitForTitle("Logged Out"));
    EXPECT_EQ(status().imageStatusName(), "loggedoutstatus");

    toolbar().barView()->snapshot()->writePNG(apptest::screenshotFolder() / "main-window-toolbar.png");
}

struct BadStatusReply {
    const char* name;
    Reply reply;
    const char* logged;
};

TEST_F(ToolbarTest, ABadStatusReplyLeavesTheDisplayAndLogsOnce) {
    signInWithStatus(Reply::json({{"status", "On Break"}}));
    ASSERT_TRUE(waitForTitle("On Break"));
    const BadStatusReply cases[] = {
        {"not JSON", Reply::text("<html>busy</html>", "text/html"), "no JSON object"},
        {"status no text", Reply::json({{"status", 2}}), "status is no text"},
        {"broken transfer", Reply::closedConnection(), "did not answer"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        plat::log::Capture log;
        service.clearRequests();
        service.reply("POST", kStatusPath, bad.reply);
        status().chooseStatus(lumoro::AgentStatusMenu::kAvailable);
        ASSERT_TRUE(uitest::pumpUntil([&] { return log.contains("agent status not changed"); }, 10));
        uitest::pumpFor(0.1);
        EXPECT_EQ(log.count("agent status not changed"), 1u);
        EXPECT_TRUE(log.contains(bad.logged));
        EXPECT_EQ(statusTitle(), "On Break");
        EXPECT_EQ(status().imageStatusName(), "onbreakstatus");
    }
    // A time-out reaches the display update as the client's error (curl's
    // code 28); a stalled test service could not be made to time out here.
    plat::log::Capture log;
    status().updateDisplay(nullptr, lumoro::RestError{28, "Operation timed out after 20000 milliseconds"});
    EXPECT_EQ(log.count("agent status not changed"), 1u);
    EXPECT_EQ(statusTitle(), "On Break");
    EXPECT_EQ(status().imageStatusName(), "onbreakstatus");
}

// The availability the service confirmed for a menu choice becomes the
// control interface's agent status in its own words; the plain read at
// sign-in, another text and a bad reply leave it as it was.
TEST_F(ToolbarTest, AConfirmedChoiceBecomesTheControlInterfacesStatus) {
    auto& control = lumoro::ResponseAgentStatus::shareInstance();
    signInWithStatus(Reply::json({{"status", "On Break"}}));
    ASSERT_TRUE(waitForTitle("On Break"));
    control.updateCurrentStatus("None");
    struct Case {
        Reply answer;
        const char* control;
    };
    const Case cases[] = {
        {Reply::json({{"status", "On Break"}}), "Stop"},
        {Reply::json({{"status", "Available"}}), "IDLE"},
        {Reply::json({{"status", "Gone fishing"}}), "IDLE"},
        {Reply::json({{"status", 2}}), "IDLE"},
        {Reply::json({{"status", "Logged Out"}}), "Logout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        plat::log::Capture log;
        service.reply("POST", kStatusPath, c.answer);
        status().chooseStatus(lumoro::AgentStatusMenu::kOnBreak);
        // The reply has been handled once the display update has logged it.
        ASSERT_TRUE(uitest::pumpUntil([&] { return log.contains("dict = ") || log.contains("not changed"); }, 10));
        EXPECT_EQ(control.getCurrentStatus(), c.control);
    }
}

// A sign-in whose status read still says "Logged Out" (the last session's
// log-out) tells the service the agent is available again, and shows and
// reports its answer; any other read is shown as it stands, posting nothing.
TEST_F(ToolbarTest, ASignInTheServiceStillHasLoggedOutMakesTheAgentAvailable) {
    auto& control = lumoro::ResponseAgentStatus::shareInstance();
    service.reply("POST", kStatusPath, Reply::json({{"status", "Available"}}));
    signInWithStatus(Reply::json({{"status", "Logged Out"}}));
    const auto posted = waitForRequest("POST", kStatusPath);
    ASSERT_TRUE(posted) << "the sign-in left the service saying Logged Out";
    EXPECT_EQ(posted->body, "status=1");
    ASSERT_TRUE(waitForTitle("Available"));
    EXPECT_EQ(status().imageStatusName(), "availablestatus");
    EXPECT_EQ(control.getCurrentStatus(), "IDLE");

    service.clearRequests();
    service.reply("GET", kStatusPath, Reply::json({{"status", "On Break"}}));
    status().requestCurrentStatus();
    ASSERT_TRUE(waitForTitle("On Break"));
    EXPECT_EQ(control.getCurrentStatus(), "Stop");
    EXPECT_TRUE(service.requestsTo("POST", kStatusPath).empty()) << "an agent on break was made available";
}

TEST_F(ToolbarTest, StatusRepliesOfOtherTextsShowTheLoggedOutDot) {
    struct Case {
        plat::Value reply;
        const char* title;
    };
    const Case cases[] = {
        {{{"status", "Available"}}, "Available"},
        {{{"status", "Gone fishing"}}, "Gone fishing"},
        {{{"other", "x"}}, ""},
    };
    signInWithStatus(Reply::json({{"status", "On Break"}}));
    ASSERT_TRUE(waitForTitle("On Break"));
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::writeJson(c.reply));
        status().updateDisplay(c.reply, std::nullopt);
        EXPECT_EQ(statusTitle(), c.title);
        EXPECT_EQ(status().imageStatusName(),
                  std::string(c.title) == "Available" ? "availablestatus" : "loggedoutstatus");
    }
}

TEST_F(ToolbarTest, TwoDiscoveredCamerasStartThePreviewAndTheStopRemovesOnlyTheAddedItem) {
    cameras.found = {"rtsp://127.0.0.1:8554/one", "rtsp://127.0.0.1:8554/two"};
    signInWithStatus(Reply::json({{"status", "Available"}}));

    actions().showLocalCamera();
    ASSERT_EQ(cameras.started, (std::vector<std::string>{"rtsp://127.0.0.1:8554/one,rtsp://127.0.0.1:8554/two"}));
    for (int i = 0; i < 2; ++i) {
        const auto rows = store->findCamera(cameras.found[i]);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value("cameraEnable", ""), "1");
        EXPECT_EQ(rows[0].value("cameraIndex", ""), std::to_string(i));
        EXPECT_EQ(rows[0].value("onvifCameraURL", "x"), "");
    }
    auto ids = identifiers();
    ASSERT_EQ(ids.size(), 10u);
    EXPECT_EQ(ids[2], lumoro::SwitchLocalCameraItemIdentifier);
    EXPECT_EQ(ids[5], lumoro::SwitchLocalCameraItemIdentifier);

    // The added item is taken off the bar by other means: the stop must not
    // then take whatever stands at index 2 (the space).
    toolbar().removeItemAtIndex(2);

    // A second press asks first; Cancel changes nothing.
    actions().showLocalCamera();
    ASSERT_TRUE(actions().shownAlert());
    EXPECT_EQ(actions().shownAlert()->informativeText(),
              "Are you sure you want to turn off the local camera preview?");
    actions().shownAlert()->pressButton(1);
    EXPECT_EQ(cameras.stops, 0);
    EXPECT_EQ(identifiers().size(), 9u);

    actions().showLocalCamera();
    ASSERT_TRUE(actions().shownAlert());
    actions().shownAlert()->pressButton(0);
    EXPECT_EQ(cameras.stops, 1);
    EXPECT_EQ(cameras.resets, 1);
    // The added item was already gone: nothing else is taken away.
    EXPECT_EQ(identifiers().size(), 9u);
    EXPECT_EQ(identifiers()[4], lumoro::SwitchLocalCameraItemIdentifier);

    // Started again, stopped again: the added item goes, the default one stays.
    store->updateCamera(cameras.found[0], "0");
    actions().showLocalCamera();
    EXPECT_EQ(cameras.started.back(), "rtsp://127.0.0.1:8554/two");
    EXPECT_EQ(identifiers().size(), 10u);
    actions().showLocalCamera();
    actions().shownAlert()->pressButton(0);
    EXPECT_EQ(identifiers().size(), 9u);
    EXPECT_EQ(identifiers()[4], lumoro::SwitchLocalCameraItemIdentifier);
}

TEST_F(ToolbarTest, CamerasAllOffStartNothingAndNoCameraGivesTheAlert) {
    signInWithStatus(Reply::json({{"status", "Available"}}));
    actions().showLocalCamera();
    ASSERT_TRUE(actions().shownAlert());
    EXPECT_EQ(actions().shownAlert()->messageText(), "The Local Camera Preview");
    EXPECT_EQ(actions().shownAlert()->informativeText(), "No camera was detected. Please try again later.");
    EXPECT_EQ(actions().shownAlert()->buttonTitles(), (std::vector<std::string>{"OK"}));
    actions().shownAlert()->pressButton(0);
    EXPECT_TRUE(cameras.started.empty());
    EXPECT_TRUE(store->getCameraEnableStatus().empty());

    cameras.found = {"rtsp://127.0.0.1:8554/off"};
    store->insertCamera(cameras.found[0], "0", "0", "");
    actions().showLocalCamera();
    EXPECT_TRUE(cameras.started.empty());
    EXPECT_FALSE(actions().shownAlert());
    EXPECT_EQ(identifiers().size(), 9u);
}

TEST(ToolbarPopoverPlacementTest, RectanglesForGivenPaneSizes) {
    using lumoro::ToolbarPopoverKind;
    struct Case {
        ToolbarPopoverKind kind;
        plat::Rect bounds;
        plat::Size frame;
        plat::Rect expected;
        plat::Size content;
        bool right;
    };
    const Case cases[] = {
        {ToolbarPopoverKind::Dialpad, {0, 0, 800, 600}, {800, 600}, {88, 610, 800, 600}, {320, 420}, true},
        {ToolbarPopoverKind::UserInfo, {0, 0, 280, 600}, {280, 600}, {-118, 610, 280, 600}, {300, 350}, false},
        {ToolbarPopoverKind::LocalCamera, {0, 0, 800, 600}, {800, 600}, {48, 610, 800, 600}, {320, 230}, true},
        {ToolbarPopoverKind::MeetingKey, {0, 0, 800, 600}, {800, 600}, {128, 610, 800, 600}, {320, 100}, true},
        // A scrolled bounds origin moves the rectangle with it.
        {ToolbarPopoverKind::MeetingKey, {5, 20, 455, 600}, {455, 700}, {-39.5, 730, 455, 600}, {320, 100}, true},
        {ToolbarPopoverKind::UserInfo, {0, 0, 300, 500}, {300, 500}, {-128, 510, 300, 500}, {300, 350}, false},
    };
    for (const auto& c : cases) {
        const plat::Rect rect = lumoro::toolbarPopoverRect(c.kind, c.bounds, c.frame);
        EXPECT_EQ(rect.minX(), c.expected.minX());
        EXPECT_EQ(rect.minY(), c.expected.minY());
        EXPECT_EQ(rect.width(), c.expected.width());
        EXPECT_EQ(rect.height(), c.expected.height());
        const auto placement = lumoro::toolbarPopoverPlacement(c.kind);
        EXPECT_EQ(placement.contentSize.width, c.content.width);
        EXPECT_EQ(placement.contentSize.height, c.content.height);
        EXPECT_EQ(placement.againstRightPane, c.right);
    }
}

TEST_F(ToolbarTest, EachPopoverButtonOpensAgainstItsPane) {
    signInWithStatus(Reply::json({{"status", "Available"}}));
    using lumoro::ToolbarPopoverKind;
    const std::pair<void (lumoro::ToolbarActions::*)(), ToolbarPopoverKind> presses[] = {
        {&lumoro::ToolbarActions::showDailpad, ToolbarPopoverKind::Dialpad},
        {&lumoro::ToolbarActions::showUserinfo, ToolbarPopoverKind::UserInfo},
        {&lumoro::ToolbarActions::switchLocalCamera, ToolbarPopoverKind::LocalCamera},
        {&lumoro::ToolbarActions::showMeetingKey, ToolbarPopoverKind::MeetingKey},
    };
    for (const auto& [press, kind] : presses) {
        (actions().*press)();
        const auto& placed = actions().lastPlacement();
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->kind, kind);
        ASSERT_TRUE(placed->anchor);
        const plat::Rect expected = lumoro::toolbarPopoverRect(kind, placed->anchor->bounds(), placed->anchor->frame().size);
        EXPECT_EQ(placed->rect.minX(), expected.minX());
        EXPECT_EQ(placed->rect.minY(), expected.minY());
        const bool onLeft = placed->anchor->frame().minX() == 0;
        EXPECT_EQ(onLeft, kind == ToolbarPopoverKind::UserInfo);
        EXPECT_FALSE(actions().shownPopovers().empty());
    }
}

// The profile-photo action opens the picture picker the avatars use, over the main window.
TEST_F(ToolbarTest, TheProfilePhotoActionOpensThePicturePicker) {
    signInWithStatus(Reply::json({{"status", "Available"}}));
    auto& picker = lumoro::OVImagePicker::sharedInstance();
    ASSERT_FALSE(picker.isOpen());
    actions().updateProfilePhoto();
    EXPECT_TRUE(picker.isOpen());
    EXPECT_EQ(picker.type(), 0) << "the picture taker's sources, not the web search";
    picker.close();
}

// The offline mark right of the agent status follows the registration and
// the push channel, from the first build of the toolbar on; the status
// beside it stays the service's.
TEST_F(ToolbarTest, TheOfflineMarkFollowsThePhonesConnectionBesideTheServicesStatus) {
    // It outlives the shell's context, which holds the watch.
    static lumoro::NotificationCenter center;
    context.online = lumoro::PhoneOnlineWatch::make(center);
    auto tell = [&](const char* state) {
        center.post(lumoro::SIPREGISTRATIONSTATE, {}, lumoro::UserInfo::fromValue({{"state", state}}));
    };
    auto mark = [&] { return delegate->mainWindowToolbar()->offlineMark(); };
    auto markShown = [&](bool shown) { return uitest::pumpUntil([&] { return mark()->isHidden() != shown; }, 10); };
    tell(lumoro::kRegistrationRegistering);
    signInWithStatus(Reply::json({{"status", "Available"}}));
    ASSERT_TRUE(waitForTitle("Available"));
    ASSERT_TRUE(mark());
    EXPECT_TRUE(markShown(true)) << "built while a registration is under way";
    EXPECT_GE(mark()->frame().minX(), status().userstatusToolbarItem()->frame().maxX()) << "right of the status";
    EXPECT_LE(mark()->frame().maxX(), mark()->superview()->bounds().width()) << "inside the status item";
    toolbar().barView()->snapshot()->writePNG(apptest::screenshotFolder() / "main-window-toolbar-offline.png");

    tell(lumoro::kRegistrationRegistered);
    EXPECT_TRUE(markShown(false));
    center.post(lumoro::kWebSocketDidOpenNote);
    center.post(lumoro::kWebSocketDidCloseNote);
    EXPECT_TRUE(markShown(true)) << "the service connection lost";
    EXPECT_EQ(statusTitle(), "Available");
    center.post(lumoro::kWebSocketDidOpenNote);
    EXPECT_TRUE(markShown(false));
    tell(lumoro::kRegistrationUnregistered);
    EXPECT_TRUE(markShown(true)) << "the registration lost";
    EXPECT_EQ(statusTitle(), "Available");
}

}  // namespace
