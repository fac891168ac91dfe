// The compose menu's flows in the running program: alice, signed in
// through kamailio with the directory served, picks bob and carol on the
// member picker, names the group "Team" and creates it; the chat service
// records one group/add, the local store keeps the "hello" row sent to the
// new group and the group's conversation is open. "New Conference" runs the
// conference behaviour on the same picker and the conference creation
// screen: the room is reserved, the record and its members posted, the
// conference row stored and its conversation open. "Broadcast Lists" shows
// the lists' screen, whose "New List" leads to the picker: bob and carol
// make a list that t70's broadcasts table holds, and the screen, opened
// again, lists it and opens its conversation.

#include <string>

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The compose menu's second item, "New Group Chat", hanging below the
// compose button, one 36-point item below "New Conference".
constexpr int kNewGroupChatItemX = 250, kNewGroupChatItemY = kNewConferenceItemY + 36;
// Its third, "Broadcast Lists", one item below "New Group Chat".
constexpr int kBroadcastListsItemY = kNewGroupChatItemY + 36;
// From the right pane's left edge and the window's top: the picker's first
// user row's check button, the rows' height, and the bar's Done button
// (from the window's right edge).
constexpr int kComposeRightPaneX = 280;
constexpr int kPickerFirstUserRowY = 110 + 50 + 25, kPickerUserRowHeight = 50, kPickerCheckX = 120;
// The broadcast lists' screen's first row (66 high), from the same places.
constexpr int kFirstBroadcastRowX = 200, kFirstBroadcastRowY = 110 + 33;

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
    ASSERT_TRUE(startComposeFlow(app, *window, {kComposeMenuButtonX, kComposeMenuButtonY},
                                 {kNewGroupChatItemX, kNewGroupChatItemY}, "process-compose-menu.png"))
        << app.log();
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

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(ProcessTest, ComposeMenusNewConferenceReservesARoomStoresTheConferenceAndOpensIt) {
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
    const auto window = windowGeometry();
    ASSERT_TRUE(window);

    // The compose menu, then its first item, "New Conference".
    ASSERT_TRUE(startComposeFlow(app, *window, {kComposeMenuButtonX, kComposeMenuButtonY},
                                 {kNewGroupChatItemX, kNewConferenceItemY}))
        << app.log();
    ASSERT_TRUE(app.waitForLog("the compose picker lists 2 users, up to 199 to check", 20)) << app.log();

    // A click that lands while the pane still settles the picker is lost: it is tried again.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kComposeRightPaneX + kPickerCheckX, kPickerFirstUserRowY);
        return app.waitForLog("the compose picker has 1 chosen", 3);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-conference-picker.png"));
    clickInWindow(*window, (*window)[2] - kComposeDoneFromRight, kComposeDoneY);
    ASSERT_TRUE(app.waitForLog("the conference creation screen shows 1 members", 20)) << app.log();

    // "Weekly", Done ("Create").
    ASSERT_TRUE(app.waitForLog("the conference name input has the keyboard", 20)) << app.log();
    xdotool("type --delay 60 'Weekly'");
    ASSERT_TRUE(app.waitForLog("conference name typed: 6 characters", 10)) << app.log();
    ASSERT_TRUE(shoot("process-conference-named.png"));
    clickInWindow(*window, (*window)[2] - kComposeDoneFromRight, kComposeDoneY);

    ASSERT_TRUE(app.waitForLog("created and opened", 20)) << app.log();
    // The first reservation is the creation's (no video); the opened
    // conference's call control may reserve again for its call.
    const auto reserved = org.service.requestsTo("GET", "/restapi/conference/");
    ASSERT_FALSE(reserved.empty());
    EXPECT_EQ(reserved[0].rawQuery, "src=pbx&fac=1&video=0");
    const auto posted = org.service.requestsTo("POST", "/php/Conference/");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].field("conf_name"), "Weekly");
    EXPECT_EQ(posted[0].field("server_conf_name"), "room-7881000001");
    // The creation posts the members once; the opened conference's call
    // control posts them again after each update of its record.
    EXPECT_TRUE(waitFor([&] {
        return org.service.requestsTo("POST", "/php/AddConferenceMembers/").size() ==
               1u + org.service.requestsTo("POST", "/php/UpdateConference/").size();
    }, 10));

    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    EXPECT_TRUE(waitFor([&] { return sql("select Conf_Name from ConferenceInfoTab") == "Weekly"; }, 20))
        << sql("select Conf_Name, Group_UUID from ConferenceInfoTab");
    const std::string group = sql("select Group_UUID from ConferenceInfoTab");
    EXPECT_TRUE(app.waitForLog("conference " + group + " created and opened", 5)) << app.log();
    EXPECT_TRUE(app.waitForLog("stored messages of the conversation are read", 10)) << app.log();
    ASSERT_TRUE(shoot("process-conference-open.png"));

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(ProcessTest, ComposeMenusBroadcastListsMakeAListThatTheirScreenThenOpens) {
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
    const auto window = windowGeometry();
    ASSERT_TRUE(window);

    // The compose menu's "Broadcast Lists": the screen, with no list yet.
    ASSERT_TRUE(startComposeFlow(app, *window, {kComposeMenuButtonX, kComposeMenuButtonY},
                                 {kNewGroupChatItemX, kBroadcastListsItemY}, "process-compose-menu-broadcast.png",
                                 "the broadcast lists screen lists 0 lists"))
        << app.log();
    // The pane makes each of its screens appear once at the start: these
    // screens have appeared once more when they are in front.
    const auto appeared = [&](const std::string& screen, size_t times) {
        return waitFor([&] { return testsupport::occurrences(app.log(), screen + " is shown") >= times; }, 20);
    };
    ASSERT_TRUE(appeared("the broadcast lists screen", 2)) << app.log();
    ASSERT_TRUE(shoot("process-broadcast-lists-empty.png"));

    // Done ("New List"): the member picker of the same flow, up to 100 people.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, (*window)[2] - kComposeDoneFromRight, kComposeDoneY);
        return app.waitForLog("the compose picker lists 2 users, up to 100 to check", 3);
    }, 20)) << app.log();
    ASSERT_TRUE(appeared("the compose picker", 2)) << app.log();
    const auto check = [&](int rowY, size_t chosen) {
        const std::string said = "the compose picker has " + std::to_string(chosen) + " chosen";
        return waitFor([&] {
            clickInWindow(*window, kComposeRightPaneX + kPickerCheckX, rowY);
            return waitFor([&] { return lastChosen(app.log()) == said; }, 3);
        }, 20);
    };
    ASSERT_TRUE(check(kPickerFirstUserRowY, 1)) << app.log();
    ASSERT_TRUE(check(kPickerFirstUserRowY + kPickerUserRowHeight, 2)) << app.log();
    ASSERT_TRUE(shoot("process-broadcast-picker.png"));

    // Done ("Create"): the list is made and stored, and its conversation
    // slides in. The pane takes no other screen while a slide runs, so the
    // next step waits for it to end.
    const size_t inPlaceBefore = testsupport::occurrences(app.log(), "the conversation screen is in place");
    clickInWindow(*window, (*window)[2] - kComposeDoneFromRight, kComposeDoneY);
    ASSERT_TRUE(app.waitForLog("made with 2 members", 20)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        return testsupport::occurrences(app.log(), "the conversation screen is in place") > inPlaceBefore;
    }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return chatStoreFileUnder(home.dir.path()).has_value(); }, 20));
    const fs::path t70 = *chatStoreFileUnder(home.dir.path());
    ASSERT_TRUE(waitFor([&] { return chatStoreQuery(t70, "select count(*) from broadcasts") == "1"; }, 20))
        << chatStoreQuery(t70, "select n_id, title, date from broadcasts");
    const std::string id = chatStoreQuery(t70, "select n_id from broadcasts");
    ASSERT_TRUE(shoot("process-broadcast-made.png"));

    // The screen again lists the list; its row opens the list's
    // conversation, whose panel (Right Arrow) shows both members.
    ASSERT_TRUE(startComposeFlow(app, *window, {kComposeMenuButtonX, kComposeMenuButtonY},
                                 {kNewGroupChatItemX, kBroadcastListsItemY}, {},
                                 "the broadcast lists screen lists 1 lists"))
        << app.log();
    ASSERT_TRUE(appeared("the broadcast lists screen", 3)) << app.log();
    ASSERT_TRUE(shoot("process-broadcast-lists-one.png"));
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kComposeRightPaneX + kFirstBroadcastRowX, kFirstBroadcastRowY);
        return app.waitForLog("the broadcast lists screen opens list " + id, 3);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-broadcast-lists-opened.png"));
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, (*window)[2] - 200, (*window)[3] / 2);
        return waitForKeyboardFocus(2);
    }, 20));
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Right");
        return app.waitForLog("the panel of broadcast list " + id + " shows 2 members", 2);
    }, 20)) << app.log();

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
