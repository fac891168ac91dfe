// Writing in a conversation of the running program: alice, signed in
// through kamailio and the test service, answers bob from his conversation;
// the chat service receives the post, the store keeps the sent row and the
// list shows it above the composer.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "foundation/DataEncoding.h"
#include "platform/core/Value.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(ProcessTest, AlicesTypedAnswerGoesToBobAndShowsSentAboveTheComposer) {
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

    // Bob says "hi".
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "hi", "bob-hi")));
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab") == "1"; }, 30)) << app.log();

    // Alice opens his row and types her answer with spaces to clean.
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(openFirstConversation(app, *window, "7881000002")) << app.log();
    ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
    xdotool("type --delay 30 '  a  --  b <<c>>  '");
    xdotool("key Return");

    // Alice's login notice goes to the same service, a few seconds after
    // the sign-in: only posts to bob count.
    auto postsToBob = [&] { return postedTextsTo(chat, "7881000002"); };
    ASSERT_TRUE(waitFor([&] { return postsToBob().size() == 1; }, 20)) << app.log();
    const PostedText posted = postsToBob().front();
    EXPECT_EQ(posted.text, "a \u2014 b \u00ABc\u00BB") << posted.wire;

    // The outgoing row (received rows are kept in state 3), sent once the
    // service said "ok", in bob's conversation.
    EXPECT_TRUE(waitFor([&] { return sql("select Message_State from MessagesTab where ID > 1") == "2"; }, 20))
        << sql("select ID, Message_State, Local_UUID, Remote_UUID, Partner_Contact from MessagesTab") << "\n"
        << app.log();
    EXPECT_EQ(sql("select Local_UUID, Remote_UUID, Partner_Contact from MessagesTab where ID > 1"),
              "7881000001 7881000002 7881000002");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto shot = shoot("process-conversation-sent.png");
    ASSERT_TRUE(shot);
    // A second post of the same Return would have gone out before the
    // service's answer was stored.
    EXPECT_EQ(postsToBob().size(), 1u) << "one Return posts once";

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
