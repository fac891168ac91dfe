// What the stores need of the running program: a group chat alice's store
// knows nothing of is named by the service before bob's first message to it
// is stored, and that message waits across a restart while the service
// does not name the group; a text the chat service refused comes back after a restart with
// its error mark, and the send-error alert sends it again.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ErrorButton.h"
#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "testsupport/ChatService.h"
#include "testsupport/RawSipPeer.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// Each test runs the built program twice on one Home, so what the second run shows about earlier
// messages has to come from the files the first left behind. The organisation's servers outlive
// both runs, and the fault set up for the first run is lifted before the second starts. The tests
// act from outside, through SIP packets, chat pushes and xdotool, and judge by the log, SQL
// counts, recorded requests and screenshots. The program works asynchronously, so a step waits for
// its log line, row count or window before the next one relies on it.
constexpr const char* kNewGroup = "6d1c6a44-5a0e-4b1e-9a43-00000000beef";

// Bob's group-chat text as a SIP MESSAGE from a raw peer through kamailio.
std::string groupMessageFromBob(const AliceOrganisation& org, const testsupport::RawSipPeer& raw,
                                const std::string& id, const std::string& words) {
    const plat::Value message = {{"msg_type", 0},           {"msg_content", words}, {"togroupuuid", kNewGroup},
                                 {"is_group_chat", 1},      {"fromuserid", "7881000002"},
                                 {"displayname", "Bob"},    {"local_msg_id", id}};
    const std::string body = plat::writeJson(plat::Value{{"message", message}});
    const std::string domain = org.kamailio.domain();
    // The id serves as Via branch, From tag, Call-ID and local_msg_id, so each message needs its
    // own. With a repeated branch the proxy could take the second message for a retransmission of
    // the first. Content-Length counts the bytes of the JSON body, not its characters.
    return "MESSAGE sip:7881000001@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(raw.port()) +
           ";rport;branch=z9hG4bK-" + id + "\r\nMax-Forwards: 70\r\nFrom: <sip:7881000002@" + domain + ">;tag=" + id +
           "\r\nTo: <sip:7881000001@" + domain + ">\r\nCall-ID: " + id + "@raw\r\nCSeq: 1 MESSAGE\r\n" +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(ProcessTest, AnUnknownGroupsFirstMessageIsStoredOnceTheServiceNamesTheGroup) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    const std::string lookUp = std::string("/php/Conference/") + kNewGroup + "/0";
    org.service.reply("GET", lookUp, testsupport::Reply::json({{"status", "error"}, {"message", "no such group"}}));
    Home home;
    useOrganisation(home, *org.organisation);
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    testsupport::RawSipPeer raw;
    {
        // The block ends this run before the next one starts. A second copy on the same Home would
        // hand over to the running one and exit.
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        ASSERT_TRUE(raw.sendTo(org.kamailio.udpPort(), groupMessageFromBob(org, raw, "first-1", "welcome")));
        ASSERT_TRUE(app.waitForLog("answered no conference; its messages wait", 30)) << app.log();
        // Checked without a wait: the log line above is taken as the sign that the message has
        // already been put aside.
        EXPECT_EQ(sql("select count(*) from WaitingGroupMessageTab"), "1");
        EXPECT_EQ(sql("select count(*) from GroupMessageTab"), "0");
        EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
    }
    // Kept for comparison in the next run. A binding from this run may still be registered then,
    // and a MESSAGE sent on the strength of it would go to a port nobody listens on.
    const auto oldBindings = org.kamailio.bindings("7881000001");

    // The next start: the service names the group; the waiting message and
    // a new one are stored with their count, after one more look-up.
    org.service.reply("GET", lookUp,
                      testsupport::Reply::json({{"conference", {{"conf_name", "Bob's team"}, {"group_uuid", kNewGroup}}}}));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    // Nobody types a password here: this start signs in from the account the first run stored.
    ASSERT_TRUE(app.waitForLog("main window shown", 30)) << app.log();
    // Used only in the failure text below, which gtest builds only when the assertion fails.
    auto lookUps = [&] {
        std::string targets;
        for (const auto& request : org.service.requests())
            if (request.path.find("Conference") != std::string::npos) targets += request.target + "\n";
        return targets;
    };
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from GroupMessageTab") == "1"; }, 30))
        << sql("select * from WaitingGroupMessageTab") << "\n" << lookUps() << app.log();
    EXPECT_EQ(sql("select count(*) from WaitingGroupMessageTab"), "0");
    // The name comes from the service's reply; the user id is bob's, which that reply does not
    // carry.
    EXPECT_EQ(sql("select Conf_Name, Lum_Userid from GroupChatTab"), "Bob's team 7881000002");
    // This run's own binding, not one the last run left behind.
    ASSERT_TRUE(waitFor([&] {
        const auto now = org.kamailio.bindings("7881000001");
        return !now.empty() && now != oldBindings;
    }, 30)) << app.log();
    ASSERT_TRUE(raw.sendTo(org.kamailio.udpPort(), groupMessageFromBob(org, raw, "second-2", "again")));
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from GroupMessageTab") == "2"; }, 30)) << app.log();
    // Has_Read holds the number of unread messages: the one that waited makes 1, "again" makes it
    // 2.
    EXPECT_EQ(sql("select Has_Read from ConfMessageSummaryTab where Conf_UUID = '" + std::string(kNewGroup) + "'"), "2");
    // The service's request list spans both runs: one look-up refused in the first, one answered
    // in the second. The message "again" adds none, as the group is stored by then.
    EXPECT_EQ(org.service.requestsTo("GET", lookUp).size(), 2u) << "one look-up a start, none for a known group";
    shoot("process-unknown-group-listed.png");
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(ProcessTest, AFailedTextShowsItsErrorAfterARestartAndIsSentAgain) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    // An ASSERT leaves only this lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE, and the
    // geometry goes out through the parameter because the lambda has to return void.
    auto openBob = [&](AppRun& app, std::array<int, 4>& window) {
        const auto geometry = windowGeometry();
        ASSERT_TRUE(geometry);
        window = *geometry;
        ASSERT_TRUE(openFirstConversation(app, window, "7881000002")) << app.log();
        // xdotool types into whatever holds the keyboard, so typing has to wait for the composer.
        ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
    };
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        // Bob's text gives the conversations list the row that openBob clicks.
        ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "hi", "bob-hi")));
        ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab") == "1"; }, 30)) << app.log();
        std::array<int, 4> window{};
        ASSERT_NO_FATAL_FAILURE(openBob(app, window));
        // Switched on only now, so that the sign-in's own posts are still accepted.
        chat.setRefusePosts(true);
        xdotool("type --delay 30 'kept for later'");
        xdotool("key Return");
        // Quitting before the refusal is stored would leave the next start no failed text to show.
        ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab where Message_State = 4") == "1"; }, 30))
            << app.log();
        EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
    }

    chat.setRefusePosts(false);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("main window shown", 30)) << app.log();
    ASSERT_TRUE(waitFor([&] { return chat.openSockets("7881000001") > 0; }, 30)) << app.log();
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBob(app, window));
    std::optional<std::pair<int, int>> button, previous;
    ASSERT_TRUE(waitFor([&] {
        // The mark counts only when two screenshots in a row find it at the same place, as the
        // list may still be moving. The first shot that finds it has an empty previous and fails;
        // the second passes if the position is unchanged.
        previous = button;
        const auto shot = shoot("process-failed-text-after-restart.png");
        button = shot ? errorButtonIn(*shot, window) : std::nullopt;
        return button.has_value() && button == previous;
    }, 30)) << "no error mark after the restart\n" << app.log();
    // The chat service has lived through the first run too, so the resend is measured against this
    // count and not against zero.
    const size_t postsBefore = postedTextsTo(chat, "7881000002").size();
    ASSERT_TRUE(waitFor([&] {
        // A click may come to nothing, so it is repeated, but only after the alert has had 4
        // seconds to appear.
        clickAt(button->first, button->second);
        return app.waitForLog("the send-error alert is shown", 4);
    }, 20)) << app.log();
    // Return must not be pressed before the alert's window is up, or it would go to the window
    // behind it.
    ASSERT_TRUE(waitFor([&] { return windowGeometry("^The message was not sent$").has_value(); }, 20));
    xdotool("key Return");  // "Try Again"
    ASSERT_TRUE(app.waitForLog("the send-error alert ended with 1000", 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, "7881000002").size() == postsBefore + 1; }, 20)) << app.log();
    // back() needs a non-empty list, which the assertion above guarantees.
    EXPECT_EQ(postedTextsTo(chat, "7881000002").back().text, "kept for later");
    EXPECT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab where Message_State = 4") == "0"; }, 20))
        << sql("select ID, Message_State from MessagesTab") << "\n" << app.log();
    // Closing the alert may leave no window with the keyboard, as no window manager hands it back.
    // The click gives it to the main window, so that Ctrl+Q arrives.
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
