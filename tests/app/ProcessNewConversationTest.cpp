// The new-conversation popover and a broadcast list in the running program:
// alice, signed in through kamailio with the directory served, opens the
// popover with Ctrl+N, takes "New Broadcast List", marks bob and creates
// the list; t70's broadcasts table holds it with one member, its
// conversation opens, Right Arrow shows the list's panel; Edit, a new
// title and Return store the title, the member row's kick button takes bob
// out of the stored list (read back with tlcodec), and the next run of the
// program loads the list again.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ProcessFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// In the 300 by 500 popover, from its top left: the menu's broadcast row,
// the first user row of the picker in the broadcast mode (the list starts
// 80 below the top, under the picker's 50-point search row) and the
// broadcast panel's button along the bottom.
constexpr int kPopoverWidth = 300, kPopoverHeight = 500;
constexpr int kBroadcastRowX = 150, kBroadcastRowY = 62;
constexpr int kFirstUserX = 150, kFirstUserY = 80 + 50 + 25;
constexpr int kCreateBroadcastX = 150, kCreateBroadcastY = 480;
// In the main window, from its top left: the panel's Edit button, its name
// field, and the kick button of its first member row (the header is 250
// high under the 50-point navigation bar; rows are 56 high).
constexpr int kEditX = 634, kEditY = 84;
constexpr int kPanelNameX = 520, kPanelNameY = 210;
constexpr int kFirstKickX = 690, kFirstKickY = 110 + 250 + 28;

// The stored list as tlcodec reads its blob.
std::string storedBroadcastDump(const fs::path& t70) {
    return testsupport::runCommand("sqlite3 '" + t70.string() + "' \"select hex(serialized) from broadcasts\" | '" +
                                   std::string(LUMORO_TLCODEC_PATH) + "' decode")
        .output;
}

// The member ids of such a dump, as it writes them: "1, 2".
std::string participantsIn(const std::string& dump) {
    const size_t field = dump.find("participants");
    const size_t open = dump.find('[', field), close = dump.find(']', open);
    if (field == std::string::npos || open == std::string::npos || close == std::string::npos) return "(none)";
    return dump.substr(open + 1, close - open - 1);
}

TEST_F(ProcessTest, TheNewConversationPopoverMakesABroadcastListWhosePanelRightArrowOpens) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(aliceBobAndCarol());
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("the broadcast cache holds 0 stored lists", 20)) << app.log();
    ASSERT_TRUE(waitForKeyboardFocus());

    // Ctrl+N (File, New Message): the popover in its menu mode.
    std::optional<std::array<int, 4>> popover;
    ASSERT_TRUE(waitFor([&] {
        xdotool("key ctrl+n");
        return app.waitForLog("the new-conversation popover shows mode 0", 2) &&
               waitFor([&] { return (popover = shownWindowOfSize(kPopoverWidth, kPopoverHeight)).has_value(); }, 3);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-new-conversation-menu.png"));
    const auto at = [&](int x, int y) { clickAt((*popover)[0] + x, (*popover)[1] + y); };

    at(kBroadcastRowX, kBroadcastRowY);
    ASSERT_TRUE(app.waitForLog("the new-conversation popover shows mode 5", 10)) << app.log();
    at(kFirstUserX, kFirstUserY);
    ASSERT_TRUE(app.waitForLog("the new-conversation popover has 1 chosen", 10)) << app.log();
    ASSERT_TRUE(shoot("process-new-conversation-broadcast.png"));
    at(kCreateBroadcastX, kCreateBroadcastY);
    ASSERT_TRUE(app.waitForLog("made with 1 members", 10)) << app.log();
    EXPECT_TRUE(waitFor([&] { return !shownWindowOfSize(kPopoverWidth, kPopoverHeight); }, 10)) << "the popover stays";

    ASSERT_TRUE(waitFor([&] { return chatStoreFileUnder(home.dir.path()).has_value(); }, 20));
    const fs::path t70 = *chatStoreFileUnder(home.dir.path());
    ASSERT_TRUE(waitFor([&] { return chatStoreQuery(t70, "select count(*) from broadcasts") == "1"; }, 20))
        << chatStoreQuery(t70, "select n_id, title, date from broadcasts");
    const std::string id = chatStoreQuery(t70, "select n_id from broadcasts");

    // Right Arrow in the list's conversation (a click on its empty message
    // list gives the main window the keyboard back): its panel, one member.
    ASSERT_TRUE(shoot("process-broadcast-conversation.png"));
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, (*window)[2] - 200, (*window)[3] / 2);
        return waitForKeyboardFocus(2);
    }, 20));
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Right");
        return app.waitForLog("the panel of broadcast list " + id + " shows 1 members", 2);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-broadcast-panel.png"));

    // Edit, a new title and Return: the list is stored under that title.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kEditX, kEditY);
        clickInWindow(*window, kPanelNameX, kPanelNameY);
        xdotool("key ctrl+a");
        xdotool("type --delay 50 Friends");
        xdotool("key Return");
        return app.waitForLog("broadcast list " + id + " saved with a title of 7 bytes", 3);
    }, 30)) << app.log();
    EXPECT_TRUE(waitFor([&] { return chatStoreQuery(t70, "select title from broadcasts") == "Friends"; }, 20))
        << chatStoreQuery(t70, "select n_id, title from broadcasts");
    ASSERT_TRUE(shoot("process-broadcast-panel-titled.png"));

    // The kick button of bob's row: the row goes and the stored list no
    // longer holds him.
    const std::string before = storedBroadcastDump(t70);
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kFirstKickX, kFirstKickY);
        return app.waitForLog("broadcast list " + id + " keeps 0 members", 3);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-broadcast-panel-kicked.png"));
    EXPECT_TRUE(waitFor([&] { return storedBroadcastDump(t70) != before; }, 20)) << before;
    const std::string after = storedBroadcastDump(t70);
    EXPECT_NE(after.find("Friends"), std::string::npos) << after;
    const std::string bob = participantsIn(before);
    EXPECT_FALSE(bob.empty() || bob == "(none)") << before;
    EXPECT_EQ(participantsIn(after), "") << before << "\n" << after;

    ASSERT_EQ(quitWithCtrlQ(app), 0) << app.log();

    // The next run of the program holds the list again, from the store.
    AppRun again(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(again.waitForLog("main window shown", 30)) << again.log();
    EXPECT_TRUE(again.waitForLog("the broadcast cache holds 1 stored lists", 20)) << again.log();
    EXPECT_EQ(quitWithCtrlQ(again), 0) << again.log();
}

}  // namespace
}  // namespace apptest
