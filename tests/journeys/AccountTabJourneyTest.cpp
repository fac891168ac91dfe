// F22: the account tab at the main window's first size: its last row,
// "Security settings", reached by scrolling, opens the settings window; the
// profile editor opens with the user's names. F25: the auto-call phone book
// "Spring renewals" opens its project page with its customers' numbers
// whole; its Off switches automatic calling on at the service and closes the
// page, and the same row opens it again; the ring-group list is titled
// "Ring groups". The peer-to-peer menu ticks the item in force, then the one chosen.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The account tab's rows from the main window's top left, at the list's
// first place (the rows are 42 points apart from "Edit profile").
constexpr int kRowX = kAccountRowX, kEditProfileRowY = kCallQueueRowY - 4 * 42;
constexpr int kPeerToPeerRowY = kCallQueueRowY - 42;
// The peer-to-peer menu's items under its row: "Default", "On", "Off".
constexpr int kMenuItemX = kRowX, kFirstMenuItemBelowRow = 59, kMenuItemHeight = 36;
// The last row's middle above the tab strip once the list is scrolled to its end.
constexpr int kLastRowAboveStrip = 58 + 29;
// In the project page, the switch and the first customer's phone line,
// from its window's top left.
constexpr int kSwitchX = 360, kSwitchY = 36;
constexpr int kPhoneLineX = 15, kPhoneLineY = 92, kPhoneLineHeight = 20;
constexpr int kCutFieldWidth = 150;

class AccountTabJourneyTest : public JourneyTest {
protected:
    std::optional<std::array<int, 4>> windowTitled(const std::string& title, double seconds = 15) {
        std::optional<std::array<int, 4>> found;
        waitFor([&] {
            for (const std::string& id : shownWindowIds(x, "--name '^" + title + "$'"))
                if ((found = testsupport::windowGeometryOf(x.display(), id))) return true;
            return false;
        }, seconds);
        return found;
    }
    // Alice signs in and opens the account tab: the main window's geometry.
    void signInToTheAccountTab(AppRun& app, std::array<int, 4>& window) {
        ASSERT_NO_FATAL_FAILURE(signInWithDirectory(app, kAlice, window));
        clickInWindow(window, kAccountTabX, window[3] - kTabStripFromBottom);
        ASSERT_TRUE(app.waitForLog("account settings shown", 10)) << app.log();
    }
    void scroll(const std::array<int, 4>& window, int button, int clicks) {
        xdotool("mousemove " + std::to_string(window[0] + kRowX) + " " + std::to_string(window[1] + window[3] / 2));
        for (int i = 0; i < clicks; ++i) xdotool("click " + std::to_string(button));
    }
};

TEST_F(AccountTabJourneyTest, EveryRowIsReachedAndTheAutoCallPageReadsWholeAndOpensAgain) {
    const auto home = homeFor();
    AppRun app(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInToTheAccountTab(app, window));

    // The profile editor shows her names, not her number.
    clickInWindow(window, kRowX, kEditProfileRowY);
    ASSERT_TRUE(shootSettled("journey-account-edit-profile.png"));
    clickInWindow(window, kRowX, kEditProfileRowY + 54);  // "Done", moved down under the editor
    ASSERT_TRUE(shootSettled("journey-account-tab.png"));

    // Scrolled to its end, the list's last row opens the security page.
    scroll(window, 5, 60);
    ASSERT_TRUE(shootSettled("journey-account-tab-scrolled.png"));
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kRowX, window[3] - kLastRowAboveStrip);
        return app.waitForLog("settings window asked for with action 1", 2);
    }, 10)) << app.log();
    ASSERT_TRUE(windowTitled("Preferences")) << app.log();
    ASSERT_TRUE(shoot("journey-account-security-settings.png"));
    xdotool("key Escape");
    scroll(window, 4, 60);

    // The phone book's page: every customer's number whole.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kRowX, kAutoCallRowY);
        return app.waitForLog("auto-call phone books opened", 2);
    }, 10)) << app.log();
    const auto books = windowTitled("Auto-call phone books");
    ASSERT_TRUE(books) << app.log();
    const auto openBook = [&] {
        std::optional<std::array<int, 4>> page;
        waitFor([&] {
            clickInWindow(*books, kFirstBookX, kFirstBookY);
            return (page = windowTitled("Auto Call Phone Project", 2)).has_value();
        }, 15);
        return page;
    };
    auto page = openBook();
    ASSERT_TRUE(page) << app.log();
    const auto shot = shootSettled("journey-autocall-page.png");
    ASSERT_TRUE(shot);
    // The phone line's text runs on past where a 150-point field would end it.
    const ScreenRect beyond{(*page)[0] + kPhoneLineX + kCutFieldWidth, (*page)[1] + kPhoneLineY, 60, kPhoneLineHeight};
    EXPECT_GT(shot->inkPixels(beyond), 10) << "the phone number is cut";

    // Off: automatic calling opens at the service and the page closes; the row opens it again.
    const size_t switched = org.service.requestsTo("POST", "/php/processAutoCallStatus").size();
    clickInWindow(*page, kSwitchX, kSwitchY);
    ASSERT_TRUE(org.service.waitForRequest("POST", "/php/processAutoCallStatus", 10, switched + 1)) << app.log();
    const auto change = org.service.requestsTo("POST", "/php/processAutoCallStatus").back();
    EXPECT_EQ(change.field("type"), std::optional<std::string>("open"));
    ASSERT_TRUE(waitFor([&] { return !windowTitled("Auto Call Phone Project", 0.5); }, 10)) << "the page stays open";
    page = openBook();
    ASSERT_TRUE(page) << "the row does not open its page again\n" << app.log();
    ASSERT_TRUE(shootSettled("journey-autocall-page-again.png"));

    // The ring-group list, by its title.
    // Both windows closed from their title bars, as a user does.
    for (const char* title : {"Auto Call Phone Project", "Auto-call phone books"})
        for (const std::string& id : shownWindowIds(x, "--name '^" + std::string(title) + "$'")) wm.close(id);
    ASSERT_TRUE(waitFor([&] { return !windowTitled("Auto-call phone books", 0.5); }, 10)) << "the list stays open";
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kRowX, kRingGroupsRowY);
        return app.waitForLog("ring groups opened", 2);
    }, 10)) << app.log();
    EXPECT_TRUE(windowTitled("Ring groups")) << app.log();
    ASSERT_TRUE(shoot("journey-ring-groups.png"));
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.log();
}

// The peer-to-peer menu ticks the item in force: "Off" before any choice
// (peer-to-peer audio stays off until one), then the one chosen, which the
// service is told.
TEST_F(AccountTabJourneyTest, ThePeerToPeerMenuTicksTheCurrentChoice) {
    const auto home = homeFor();
    AppRun app(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInToTheAccountTab(app, window));
    clickInWindow(window, kRowX, kPeerToPeerRowY);
    ASSERT_TRUE(app.waitForLog("the peer-to-peer menu ticks Close", 10)) << app.log();
    ASSERT_TRUE(shootSettled("journey-p2p-menu-off.png"));
    clickInWindow(window, kMenuItemX, kPeerToPeerRowY + kFirstMenuItemBelowRow + kMenuItemHeight);
    // The service is told (the request's path as the lookup's root makes it).
    ASSERT_TRUE(waitFor([&] {
        for (const auto& request : org.service.requests())
            if (request.path.ends_with("/client/setParams") && request.body.find("audio_support_p2p=1") != std::string::npos)
                return true;
        return false;
    }, 10)) << app.log();
    clickInWindow(window, kRowX, kPeerToPeerRowY);
    ASSERT_TRUE(app.waitForLog("the peer-to-peer menu ticks Open", 10)) << app.log();
    ASSERT_TRUE(shootSettled("journey-p2p-menu-on.png"));
    xdotool("key Escape");
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.log();
}

}  // namespace
}  // namespace apptest
