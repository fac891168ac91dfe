// The action menu of a service group chat in the running program: alice,
// signed in through kamailio and the test service, has the group "Team"
// in her local store; opened from the dialog list, its action menu's
// "Leave Group" asks the service to drop her from the group, and "Edit
// Group" fetches the group, the progress ending on the service's refusal.

#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

constexpr const char* kTeam = "5eb0c0ffee5eb0c0ffee5eb0c0ffee00";
// The action button at the right end of the conversation's navigation bar,
// from the main window's top right.
constexpr std::pair<int, int> kGroupActionButtonFromTopRight{45, 85};

size_t menuOpenings(const std::string& log) {
    return testsupport::occurrences(log, "the conversation's action menu is open");
}

TEST_F(ProcessTest, AServiceGroupsLeaveItemReachesTheServiceAndItsEditItemFetchesTheGroup) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };

    // A text from bob gives the account's rows their owner; the group joins
    // the store with it, newer than anything, and a second text lists it.
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "first", "bob-first")));
    std::string owner;
    ASSERT_TRUE(waitFor([&] { return !(owner = sql("select UserId from MessagesTab limit 1")).empty(); }, 30))
        << app.log();
    sql("insert into GroupChatTab (UserId, Conf_Name, Group_UUID, Password, Lum_Userid, Create_Time) values (" + owner +
        ", 'Team', '" + kTeam + "', '', '7881000009', 2000000000)");
    ASSERT_EQ(sql(std::string("select count(*) from GroupChatTab where Group_UUID = '") + kTeam + "'"), "1");
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "second", "bob-second")));

    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kFirstConversationRow.first, kFirstConversationRow.second);
        return app.waitForLog(std::string("conversation with ") + kTeam + " opened from the list", 2);
    }, 30)) << app.log();
    auto openMenu = [&](int times) {
        return waitFor([&] {
            clickInWindow(*window, (*window)[2] - kGroupActionButtonFromTopRight.first,
                          kGroupActionButtonFromTopRight.second);
            return waitFor([&] { return menuOpenings(app.log()) >= size_t(times); }, 2);
        }, 20);
    };

    // "Leave Group", the first item.
    ASSERT_TRUE(openMenu(1)) << app.log();
    ASSERT_TRUE(shoot("process-group-action-menu.png"));
    xdotool("key Down Return");
    auto paths = [&] {
        std::string all;
        for (const auto& request : org.service.requests()) all += request.method + " " + request.path + "\n";
        return all;
    };
    ASSERT_TRUE(waitFor([&] { return !org.service.requestsTo("POST", "/php/DeleteConferenceMember/").empty(); }, 20))
        << paths();
    const auto leave = org.service.requestsTo("POST", "/php/DeleteConferenceMember/").at(0);
    EXPECT_EQ(leave.field("group_uuid"), kTeam);
    EXPECT_EQ(leave.field("lumoro_id"), "7881000001");
    EXPECT_TRUE(app.waitForLog(std::string("left group ") + kTeam, 10)) << app.log();

    // "Edit Group", the second: the group is fetched; the service does not
    // know it, and the progress ends all the same.
    ASSERT_TRUE(openMenu(2)) << app.log();
    xdotool("key Down Down Return");
    const std::string fetch = std::string("/php/Conference/") + kTeam + "/0";
    ASSERT_TRUE(waitFor([&] { return !org.service.requestsTo("GET", fetch).empty(); }, 20)) << app.log();
    EXPECT_TRUE(app.waitForLog("Call webGetConferenceInfo", 10)) << app.log();
    ASSERT_TRUE(shoot("process-group-after-edit.png"));

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
