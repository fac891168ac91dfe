// The compose menu's group chat flow in the running program: alice, signed
// in through kamailio with the directory served, picks bob and carol on
// the member picker, names the group "Team" and creates it; the chat
// service records one group/add, the local store keeps the "hello" row
// sent to the new group and the group's conversation is open.

#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// From the main window's top left: the left column's compose button.
constexpr int kComposeMenuButtonX = 250, kComposeMenuButtonY = 86;
// The compose menu's second item, "New Group Chat", hanging below the button.
constexpr int kNewGroupChatItemX = 250, kNewGroupChatItemY = 175;
// From the right pane's left edge and the window's top: the picker's first
// user row's check button, the rows' height, and the bar's Done button
// (from the window's right edge).
constexpr int kComposeRightPaneX = 280;
constexpr int kPickerFirstUserRowY = 110 + 50 + 25, kPickerUserRowHeight = 50, kPickerCheckX = 120;
constexpr int kComposeDoneFromRight = 47, kComposeDoneY = 85;

// The picker's last "has N chosen" line, from its start to the word "chosen".
std::string lastChosen(const std::string& log) {
    const std::string start = "the compose picker has ";
    const size_t at = log.rfind(start);
    if (at == std::string::npos) return {};
    const size_t end = log.find(" chosen", at);
    return end == std::string::npos ? std::string() : log.substr(at, end + 7 - at);
}

TEST_F(ProcessTest, ComposeMenusNewGroupChatCreatesTheTeamAtTheServiceAndOpensIt) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(aliceBobAndCarol());
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(shoot("process-compose-signed-in.png"));

    // The compose menu, then its "New Group Chat".
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kComposeMenuButtonX, kComposeMenuButtonY);
        return app.waitForLog("compose menu shown", 2);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-compose-menu.png"));
    clickInWindow(*window, kNewGroupChatItemX, kNewGroupChatItemY);
    ASSERT_TRUE(app.waitForLog("the compose picker lists 2 users, up to 199 to check", 20)) << app.log();

    // Bob and carol checked, Done ("Next"). The picker slides in: a click it
    // did not take while moving is given again.
    const auto check = [&](int rowY, size_t chosen) {
        const std::string said = "the compose picker has " + std::to_string(chosen) + " chosen";
        return waitFor([&] {
            clickInWindow(*window, kComposeRightPaneX + kPickerCheckX, rowY);
            return waitFor([&] { return lastChosen(app.log()) == said; }, 3);
        }, 20);
    };
    ASSERT_TRUE(check(kPickerFirstUserRowY, 1)) << app.log();
    ASSERT_TRUE(check(kPickerFirstUserRowY + kPickerUserRowHeight, 2)) << app.log();
    ASSERT_TRUE(shoot("process-compose-picker.png"));
    clickInWindow(*window, (*window)[2] - kComposeDoneFromRight, kComposeDoneY);
    ASSERT_TRUE(app.waitForLog("the group name input has the keyboard", 20)) << app.log();

    // "Team", Done ("Create").
    xdotool("type --delay 60 'Team'");
    ASSERT_TRUE(shoot("process-compose-named.png"));
    clickInWindow(*window, (*window)[2] - kComposeDoneFromRight, kComposeDoneY);

    ASSERT_TRUE(waitFor([&] { return !chat.groupAdds().empty(); }, 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("created and opened", 20)) << app.log();
    const auto adds = chat.groupAdds();
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].json, plat::Value({{"name", "Team"}, {"todo", {"+7881000002", "+7881000003"}}}));
    EXPECT_EQ(adds[0].contentType, "application/json; charset=utf-8");
    const std::string group = adds[0].groupId;
    ASSERT_EQ(group.size(), 32u);

    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    EXPECT_TRUE(waitFor([&] {
        return sql("select count(*) from MessagesTab where Local_UUID = '" + group + "'") == "1";
    }, 20)) << sql("select ID, Local_UUID, Remote_UUID, Partner_Contact, Message_Content from MessagesTab");
    // The wire text carries the words in Base64 ("aGVsbG8=" is "hello").
    const std::string stored = sql("select Message_Content from MessagesTab where Local_UUID = '" + group + "'");
    EXPECT_TRUE(stored.find("aGVsbG8=") != std::string::npos || stored.find("\"hello\"") != std::string::npos)
        << stored;
    EXPECT_TRUE(app.waitForLog("group chat " + group + " created and opened", 5)) << app.log();
    ASSERT_TRUE(shoot("process-compose-group-open.png"));

    xdotool("key ctrl+q");
    EXPECT_EQ(app.wait(30), 0) << app.log();
}

}  // namespace
}  // namespace apptest
