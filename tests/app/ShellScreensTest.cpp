// The screens the shell opens after a sign-in, offscreen: the settings window
// from the menu's settings command and from the account tab's rows, the calls
// tab's history list, and the toolbar's meeting-key panel with its join (and a
// key the service refuses).

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "ShellFixture.h"
#include "account/tab/SettingsWindowController.h"
#include "app/CallHistoryPaneScreens.h"
#include "app/ConferenceShellAdapter.h"
#include "app/LeftViewController.h"
#include "app/MainViewController.h"
#include "app/MainWindow.h"
#include "app/ShellFileUtilsHost.h"
#include "app/Sorvanta.h"
#include "app/ToolbarActions.h"
#include "standins/PlaceholderPaneScreens.h"
#include "calls/DialogsCallHistoryController.h"
#include "calls/DialogsCallViewController.h"
#include "conference/ConferenceContext.h"
#include "foundation/FileUtils.h"
#include "foundation/FileUtilsHost.h"
#include "media/images/ImageStorage.h"
#include "store/SettingsArchiver.h"
#include "uikit/images/ImageCache.h"
#include "conference/links/ConferenceLinks.h"
#include "conference/meeting/ShowMeetingKeyViewController.h"
#include "uikit/menus/OVPopover.h"

namespace apptest {
namespace {

// Keeps the number, conference and video flag of each call and drops the other two flags; the
// layout and video settings are ignored.
class RecordingConferenceTelephony : public lumoro::ConferenceTelephony {
public:
    struct Call {
        std::string number, conference;
        bool video;
    };
    std::vector<Call> calls;
    int32_t call(const std::string& number, bool hasVideo, bool, bool, const std::string& conference) override {
        calls.push_back({number, conference, hasVideo});
        // A recognisable id: the join test expects to find this 5 again in the window request,
        // which proves that the window belongs to the call just placed.
        return 5;
    }
    void videoSetSettings(int, int, int, int) override {}
    void set_display_layout_mode(int32_t) override {}
};

// Records the meeting windows asked for and opens none.
class RecordingMeetingWindows : public lumoro::MeetingCallScreens {
public:
    std::vector<lumoro::MeetingCallWindowRequest> opened;
    void openCallWindow(const lumoro::MeetingCallWindowRequest& request) override { opened.push_back(request); }
};

// Adds the call history pane and the conference links to the shell. Its `placeholders` hides the
// base fixture's member of the same name, and `screens` wraps this one.
class ShellScreensTest : public ShellTest {
protected:
    void SetUp() override {
        // Must run first: it makes the store and defaults used below, and it fills the context,
        // whose pane screens are then replaced.
        ShellTest::SetUp();
        history.setStore(store.get());
        lumoro::ConferenceContext::install({store.get(), &api, defaults.get(), nullptr});
        context.paneScreens = &screens;
        conference.shell = std::make_shared<lumoro::ConferenceShellAdapter>();
        conference.telephony = conferenceTelephony;
        conference.callScreens = meetingWindows;
        context.conference = &conference;
    }
    // A failed ASSERT leaves just this helper, not the test that called it, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop there as well.
    void signInToTheMainWindow() {
        launch();
        ASSERT_TRUE(signIn());
        uitest::pumpFor(0.1);
    }
    void TearDown() override {
        // The base goes first so that the delegate is gone before the conference context, which
        // points to this fixture's store and defaults, is emptied.
        ShellTest::TearDown();
        lumoro::ConferenceContext::install({});
    }
    // Use it after signing in: the controller is null until there is a main window, as the first
    // test checks.
    lumoro::SettingsWindowController& settings() { return *lumoro::Sorvanta::settingsWindowController(); }

    lumoro::DialogsCallHistoryController history;
    lumoro::PlaceholderPaneScreens placeholders;
    // Built from the two members above it, so it has to stay declared after them.
    lumoro::CallHistoryPaneScreens screens{placeholders, history, lumoro::sqlBase::shareMyDdataBase()};
    // Shared with `conference`, so the test can read the calls the shell made through the link.
    std::shared_ptr<RecordingConferenceTelephony> conferenceTelephony = std::make_shared<RecordingConferenceTelephony>();
    std::shared_ptr<RecordingMeetingWindows> meetingWindows = std::make_shared<RecordingMeetingWindows>();
    lumoro::ConferenceLinks conference = lumoro::ConferenceLinks::unlinked();
};

TEST_F(ShellScreensTest, TheSettingsCommandAndTheAccountRowsOpenTheSettingsWindow) {
    EXPECT_EQ(lumoro::Sorvanta::settingsWindowController(), nullptr) << "none before the main window";
    lumoro::Sorvanta::showSettingsWindow(0);  // nothing to show, nothing fails
    ASSERT_NO_FATAL_FAILURE(signInToTheMainWindow());
    ASSERT_TRUE(lumoro::Sorvanta::settingsWindowController());

    // Goes through the menu's command path, not showSettingsWindow(), and must end at the chat
    // settings, as action 0 does below.
    delegate->sorvanta().firstController().perform(lumoro::command::kOpenSettings, {});
    ASSERT_TRUE(settings().window());
    EXPECT_TRUE(settings().window()->isVisible());
    EXPECT_TRUE(settings().chatSettingsShown());

    // The account tab's two rows, and any other action: the black list.
    struct Case {
        // The action passed in, whether the chat settings should then show, and if not, which
        // security tab; `tab` is not checked in a chat case.
        int32_t action;
        bool chat;
        int tab;
    };
    // The order makes each case change what the one before left. The menu command left the chat
    // settings open, so action 1 must switch to security tab 0, action 0 back to chat, and action
    // 2 to security tab 1; a call that did nothing would fail.
    for (const Case& c : {Case{1, false, 0}, Case{0, true, 0}, Case{2, false, 1}}) {
        lumoro::Sorvanta::showSettingsWindow(c.action);
        EXPECT_EQ(settings().chatSettingsShown(), c.chat) << c.action;
        if (!c.chat) {
            EXPECT_EQ(settings().selectedSecurityTab(), c.tab) << c.action;
        }
    }
    settings().window()->orderOut();
}

// "Clear all the cache" empties the picture caches: the cache folder's files
// and the kit's memory cache.
TEST_F(ShellScreensTest, ClearingTheCacheEmptiesThePictureCaches) {
    ASSERT_NO_FATAL_FAILURE(signInToTheMainWindow());
    const std::filesystem::path folder = lumoro::ImageStorage::folder();
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the cache is cleared.
    std::ofstream(folder / "kept.tiff") << "picture";
    lumoro::ImageCache::sharedManager().setObject(plat::Image::filled({4, 4}, plat::Color::rgb255(1, 2, 3)), "1_2");
    // Guards the last check: had the picture not been cached, a count of 0 after clearing would
    // prove nothing.
    ASSERT_GT(lumoro::ImageCache::sharedManager().fullCount(), 0u);
    lumoro::Sorvanta::showSettingsWindow(1);
    settings().clearCacheButton().performClick();
    // The folder itself must survive the clearing; just its contents go.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(lumoro::ImageCache::sharedManager().fullCount(), 0u);
    settings().window()->orderOut();
}

// A card import link covers the right pane with its progress and holds the
// window's events; nothing imports the card, so both come back after a moment.
TEST_F(ShellScreensTest, ACardImportLinkShowsTheRightPanesProgressAndTakesItDownAgain) {
    ASSERT_NO_FATAL_FAILURE(signInToTheMainWindow());
    // Installed for the whole program, so the last line of the test takes it out again.
    lumoro::FileUtilsHost::install(std::make_shared<lumoro::ShellFileUtilsHost>(lumoro::SettingsArchiver::instance()));
    auto* pane = dynamic_cast<lumoro::OVViewController*>(lumoro::Sorvanta::rightViewController());
    ASSERT_TRUE(pane);
    lumoro::MainWindow& window = *delegate->mainWindow();
    lumoro::open_card("zz");  // no card code: nothing shows
    EXPECT_FALSE(pane->progressView());
    EXPECT_TRUE(window.isAcceptEvents());
    lumoro::open_card("1a:2b:3c");
    // Checked straight after the call, with no pumping between, because the progress goes away by
    // itself once the event loop runs on.
    ASSERT_TRUE(pane->progressView());
    EXPECT_FALSE(window.isAcceptEvents());
    // Waits for both in one condition, as the progress view and the held events need not be
    // released in the same turn of the loop.
    EXPECT_TRUE(uitest::pumpUntil([&] { return window.isAcceptEvents() && !pane->progressView(); }, 10));
    lumoro::FileUtilsHost::install(nullptr);
}

TEST_F(ShellScreensTest, TheCallsTabListsTheAccountsHistoryAndReloadsWhenShown) {
    ASSERT_NO_FATAL_FAILURE(signInToTheMainWindow());
    const int32_t now = static_cast<int32_t>(std::time(nullptr));
    // Call i gets a number ending in 10 + i and a time one second after the call before it, all in
    // the past: i = 0 is 7881000010 at now - 1000, and i = 34 is 7881000044 at now - 966, the
    // newest.
    for (int i = 0; i < 35; ++i)
        store->insertHistoryTab(i % 2, now - 1000 + i, now - 1000 + i, 0, "78810000" + std::to_string(10 + i),
                                std::string(), std::string("alice"), std::string(), std::string());
    auto& left = *delegate->mainWindow()->mainViewController()->leftViewController();
    left.tabController()->setSelectedIndex(2);
    uitest::pumpFor(0.1);
    ASSERT_TRUE(screens.history()) << "made when the tab first shows its column";
    // Bound to the list made on the first showing and used again after the tab change below, so
    // the checks also rely on the pane keeping that list.
    const auto& list = *screens.history();
    ASSERT_EQ(list.items().size(), 30u) << "the newest 30 of 35";
    EXPECT_EQ(list.rowTexts().front().first, "7881000044");
    // The newest 30 of i = 0 to 34 are 34 down to 5, and i = 5 has the number ending in 10 + 5 =
    // 15.
    EXPECT_EQ(list.rowTexts().back().first, "7881000015");
    EXPECT_EQ(list.tableView()->count(), 30u);

    // A call that ended since: the next showing of the tab lists it first.
    left.tabController()->setSelectedIndex(1);
    // Stored while another tab is shown, so that coming back has to reload the list. Its time,
    // now, is later than the newest earlier call at now - 966, which puts it on top.
    store->insertHistoryTab(0, now, now, now, "7881000002", std::string(), std::string("alice"), std::string(),
                            std::string());
    left.tabController()->setSelectedIndex(2);
    uitest::pumpFor(0.1);
    EXPECT_EQ(list.rowTexts().front().first, "7881000002");
}

TEST_F(ShellScreensTest, TheMeetingKeyItemOpensThePanelWhoseJoinPlacesTheMeetingCall) {
    ASSERT_NO_FATAL_FAILURE(signInToTheMainWindow());
    lumoro::ToolbarActions& actions = *delegate->toolbarActions();
    actions.showMeetingKey();
    ASSERT_FALSE(actions.shownPopovers().empty());
    // The cast gives null if the popover hosts some other controller, which the next assertion
    // reports.
    auto panel =
        std::dynamic_pointer_cast<lumoro::ShowMeetingKeyViewController>(actions.shownPopovers().back()->viewController());
    ASSERT_TRUE(panel) << "the popover hosts the meeting-key panel";
    ASSERT_TRUE(panel->meetingKeyView());
    panel->meetingKeyView()->meetingKeyField()->setStringValue(std::string("24680"));
    panel->meetingKeyView()->actionJoinMeetingKey();
    // The call is placed some time after the join action returns, so the loop has to run until it
    // is recorded.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !conferenceTelephony->calls.empty(); }, 10));
    // The typed key travels as the conference, while the number dialled is a separate one.
    EXPECT_EQ(conferenceTelephony->calls[0].number, "7000");
    EXPECT_EQ(conferenceTelephony->calls[0].conference, "24680");
    EXPECT_TRUE(conferenceTelephony->calls[0].video);
    // Not waited for: the window must have been asked for by the time the wait for the call ends.
    ASSERT_EQ(meetingWindows->opened.size(), 1u);
    EXPECT_EQ(meetingWindows->opened[0].mCallid, 5);
    EXPECT_EQ(meetingWindows->opened[0].windowLevel, lumoro::MeetingCallWindowRequest::kMeetingWindowLevel);
}

TEST_F(ShellScreensTest, AKeyTheServiceRefusesCallsNothing) {
    // Set up before the key is sent, so the service already refuses it when the join asks.
    organisation->refuseMeetingKey("13579");
    ASSERT_NO_FATAL_FAILURE(signInToTheMainWindow());
    lumoro::ToolbarActions& actions = *delegate->toolbarActions();
    actions.showMeetingKey();
    ASSERT_FALSE(actions.shownPopovers().empty());
    auto panel =
        std::dynamic_pointer_cast<lumoro::ShowMeetingKeyViewController>(actions.shownPopovers().back()->viewController());
    ASSERT_TRUE(panel && panel->meetingKeyView());
    // Read before the key is typed, so the last check compares with whatever was stored and does
    // not assume that nothing was.
    const std::string keyBefore = defaults->string("meetingkey");
    panel->meetingKeyView()->meetingKeyField()->setStringValue(std::string("13579"));
    panel->meetingKeyView()->actionJoinMeetingKey();
    ASSERT_TRUE(waitForRequest("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo"));
    // The wait above ends when the request is recorded, before the panel has surely handled the
    // answer. This pause gives a wrongly placed call time to show; without it the empty lists
    // could pass too early.
    uitest::pumpFor(0.3);
    EXPECT_TRUE(conferenceTelephony->calls.empty());
    EXPECT_TRUE(meetingWindows->opened.empty());
    EXPECT_EQ(defaults->string("meetingkey"), keyBefore) << "nothing stored changed";
}

}  // namespace
}  // namespace apptest
