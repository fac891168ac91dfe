// The links the running program leaves unset: alice, signed in through
// kamailio and the test service, opens each kind of screen once (a
// one-to-one conversation, a group and a conference conversation, a call
// from bob's baresip, the calls tab, the account tab, bob's page and the
// settings window). The sign-in's "links left unset:" line, and
// every "unset link:" line of the run, may name only the links docs/app.md
// lists as left out by design or not yet wired; each not-yet-wired link must
// still be unset, so its line goes once it is wired.

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace linkcensus {
namespace {

using testsupport::waitFor;

// The two lists of docs/app.md: each entry's first name is the census's, a
// further one the name its run-time line uses.
struct UnsetLinkLists {
    std::set<std::string> byDesign, notYetWired;
    std::map<std::string, std::string> runtimeNames;  // run-time name -> census name
};

UnsetLinkLists readLists() {
    std::ifstream doc(fs::path(LUMORO_SOURCE_DIR) / "docs" / "app.md");
    UnsetLinkLists lists;
    std::set<std::string>* into = nullptr;
    bool inSection = false;
    const std::regex name("`([A-Za-z]+(\\.[A-Za-z]+)+)`");
    for (std::string line; std::getline(doc, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Links left unset";
        if (!inSection) continue;
        if (line == "### Left out by design") into = &lists.byDesign;
        else if (line == "### Not yet wired") into = &lists.notYetWired;
        if (!into || line.rfind("- `", 0) != 0) continue;
        std::string first;
        for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it) {
            if (first.empty()) into->insert(first = (*it)[1]);
            else lists.runtimeNames[(*it)[1]] = first;
        }
    }
    return lists;
}

// The names of the last "links left unset:" line; none when there is none.
std::optional<std::set<std::string>> censusOf(const std::string& log) {
    const std::string mark = "links left unset: ";
    const size_t at = log.rfind(mark);
    if (at == std::string::npos) return std::nullopt;
    std::istringstream names(log.substr(at + mark.size(), log.find('\n', at) - at - mark.size()));
    std::set<std::string> census;
    for (std::string name; std::getline(names, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        if (!name.empty() && name != "none") census.insert(name);
    }
    return census;
}

std::set<std::string> runtimeUnsetLinks(const std::string& log) {
    std::set<std::string> names;
    const std::regex line("unset link: ([A-Za-z.]+): ");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

constexpr const char* kTeam = "5eb0c0ffee5eb0c0ffee5eb0c0ffee00";
// A point of the right pane that holds no control in a conversation.
constexpr int kRightPaneX = 680, kRightPaneY = 400;

TEST_F(ProcessTest, EveryScreenLeavesUnsetOnlyTheLinksListedAsLeftOutOrNotYetWired) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio, baresip or sqlite3 is not installed";
    const UnsetLinkLists lists = readLists();
    ASSERT_FALSE(lists.byDesign.empty() && lists.notYetWired.empty()) << "docs/app.md lists no links";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(aliceBobAndCarol());
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    fs::path t70;
    ASSERT_NO_FATAL_FAILURE(makeAlicesChatStore(org, home, t70));
    chatStoreQuery(t70, "insert or replace into users (n_id, type, first_name, last_name, phone, access_hash, lastseen, "
                        "lastseen_update) values (42, 0, 'Bob', 'Builder', '7881000002', 0, 0, 0)");

    // A one-to-one conversation, opened by a msg link.
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openConversationByMsgLink(app, home, "7881000002"));
    ASSERT_TRUE(app.waitForLog("links left unset: ", 20)) << app.log();

    // A group conversation: the group joins the store, newest of all, and a text lists it first.
    ASSERT_TRUE(waitFor([&] { return chat.openSockets("7881000001") > 0; }, 30)) << app.log();
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "first", "bob-first")));
    std::string owner;
    ASSERT_TRUE(waitFor([&] { return !(owner = storeQuery(home, "select UserId from MessagesTab limit 1")).empty(); },
                        30)) << app.log();
    storeQuery(home, "insert into GroupChatTab (UserId, Conf_Name, Group_UUID, Password, Lum_Userid, Create_Time) "
                     "values (" + owner + ", 'Team', '" + kTeam + "', '', '7881000009', 2000000000)");
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "second", "bob-second")));
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    // The screen slides in: the next screen waits until it stands still.
    const std::string placed = "the conversation screen is in place";
    const size_t placedBefore = testsupport::occurrences(app.log(), placed);
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kFirstConversationRow.first, kFirstConversationRow.second);
        return app.waitForLog(std::string("conversation with ") + kTeam + " opened from the list", 2);
    }, 30)) << app.log();
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedBefore; }, 20)) << app.log();

    // A conference conversation, made through the compose menu with bob.
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    ASSERT_TRUE(makeConferenceWithTheFirstListedUser(app, *window, "process-link-census-picker.png")) << app.log();
    // Nobody answers at the room's number here: the refused call is told in a sheet, which Return closes.
    ASSERT_TRUE(app.waitForLog("did not connect: 404", 30)) << app.log();
    ASSERT_TRUE(closeAlertWithReturn("Conference call")) << app.log();

    // A call: bob rings, alice answers, bob hangs up.
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + org.kamailio.domain()));
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
    ASSERT_TRUE(answerThePromptWithReturn()) << app.log();
    ASSERT_TRUE(bob.waitForLog("Call established", 20)) << bob.log() << app.log();
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();

    // The calls tab, the account tab and the settings window.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kCallsTabX, (*window)[3] - kTabStripFromBottom);
        return app.waitForLog("call history: ", 2);
    }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kAccountTabX, (*window)[3] - kTabStripFromBottom);
        return app.waitForLog("account settings shown", 2);
    }, 20)) << app.log();

    // Bob's page, from his conversation opened again by a msg link (the
    // page stays in front of what the list opens later).
    const size_t linksBefore = testsupport::occurrences(app.log(), "method msg");
    AppRun second(LUMORO_APP_PATH, {"sorvanta://msg?to=7881000002"}, home, x.display());
    EXPECT_EQ(second.wait(), 0) << second.log();
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), "method msg") > linksBefore; }, 20))
        << app.log();
    ASSERT_TRUE(waitForKeyboardFocus());
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Right");
        return app.waitForLog("the page of user 42 is shown", 2);
    }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kRightPaneX, kRightPaneY);
        xdotool("key ctrl+comma");
        return waitFor([&] { return windowGeometry("^Preferences$").has_value(); }, 2);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-link-census.png"));

    const std::string log = app.log();
    const auto census = censusOf(log);
    ASSERT_TRUE(census) << log;
    for (const auto& name : *census)
        EXPECT_TRUE(lists.byDesign.count(name) || lists.notYetWired.count(name))
            << name << " is left unset, and docs/app.md lists it neither as left out nor as not yet wired";
    for (const auto& name : lists.notYetWired)
        EXPECT_TRUE(census->count(name)) << name << " is set now: its not-yet-wired line in docs/app.md goes";
    for (const auto& name : runtimeUnsetLinks(log)) {
        const auto aliased = lists.runtimeNames.find(name);
        const std::string listed = aliased == lists.runtimeNames.end() ? name : aliased->second;
        EXPECT_TRUE(lists.byDesign.count(listed) || lists.notYetWired.count(listed))
            << "the run skipped work for want of " << name << ", which docs/app.md does not list";
    }
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace linkcensus
}  // namespace apptest
