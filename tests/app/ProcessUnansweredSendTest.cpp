// A text the program is killed (kill -9) right after sending, while the
// chat service holds back its answer: ten rounds, and after every restart
// the stored row leaves "sending" (state 1) within 10 s. The restart posts
// it again with the same local message id, the service's answer marks it
// sent, and bob's conversation shows no own message waiting.

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

constexpr int kRounds = 10;

// The "local_msg_id" of a wire message, empty when it has none.
std::string localMessageId(const std::string& wire) {
    const auto message = plat::readJson(wire);
    if (!message || !message->is_object() || !message->value("message", plat::Value()).is_object()) return {};
    const plat::Value id = message->at("message").value("local_msg_id", plat::Value());
    return id.is_string() ? id.get<std::string>() : std::string();
}

TEST_F(ProcessTest, ATextKilledBeforeItsAnswerIsSettledAfterEveryRestart) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    auto waiting = [&] { return sql("select count(*) from MessagesTab where Message_State = 1"); };
    {
        AppRun first(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, first));
        ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "hi", "bob-hi")));
        ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab") == "1"; }, 30)) << first.log();
        ASSERT_EQ(quitWithCtrlQ(first), 0) << first.log();
    }

    int resent = 0;
    for (int round = 0; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        const auto started = std::chrono::steady_clock::now();
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_TRUE(app.waitForLog("main window shown", 30)) << app.log();
        // What the killed run left waiting is settled by this one.
        ASSERT_TRUE(waitFor([&] { return waiting() == "0"; }, 10))
            << sql("select ID, Message_State from MessagesTab") << "\n" << app.log();
        const double settledAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LE(settledAfter, 10.0) << "no row waits more than 10 s after the start";
        if (app.log().find("was never answered: it is posted again") != std::string::npos) ++resent;
        EXPECT_EQ(sql("select count(*) from MessagesTab where Message_State = 4"), "0") << "the service took them all";

        // Bob's conversation shows no own message waiting.
        const auto window = windowGeometry();
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitFor([&] {
            clickAt((*window)[0] + kFirstConversationRow.first, (*window)[1] + kFirstConversationRow.second);
            return app.waitForLog("conversation with 7881000002 opened from the list", 2);
        }, 30)) << app.log();
        ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
        // The list names every own text it shows as waiting or refused: none.
        EXPECT_EQ(app.log().find("own messages waiting for the service and"), std::string::npos)
            << "a stored text still shows as sending";
        if (round == kRounds) {
            shoot("process-unanswered-send-settled.png");
            EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
            break;
        }

        chat.setWithholdPostAnswers(true);
        const std::string words = "round " + std::to_string(round);
        xdotool("type --delay 20 '" + words + "'");
        const size_t postsBefore = chat.posts().size();
        xdotool("key Return");
        // Killed once the post is out and its answer held back.
        EXPECT_TRUE(waitFor([&] { return chat.posts().size() > postsBefore; }, 20)) << app.log();
        EXPECT_EQ(app.stop(SIGKILL), -1) << "killed";
        chat.setWithholdPostAnswers(false);
    }
    EXPECT_GT(resent, 0) << "no round was killed while its text waited for the answer";

    // Every text the service was given again carries the local message id
    // of its first post: bob's client keeps one copy.
    std::map<std::string, std::set<std::string>> idsOfText;
    for (const auto& posted : postedTextsTo(chat, "7881000002")) idsOfText[posted.text].insert(localMessageId(posted.wire));
    for (const auto& [text, ids] : idsOfText) EXPECT_EQ(ids.size(), 1u) << text;
    EXPECT_EQ(sql("select count(*) from MessagesTab where Message_State = 2"),
              std::to_string(idsOfText.size()))
        << "one sent row per text the service took";
}

}  // namespace
}  // namespace apptest
