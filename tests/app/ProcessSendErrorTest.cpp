// A text the chat service turns down, in the running program: alice's
// answer to bob shows the error button beside it; a click opens the
// send-error alert on the main window. "Try Again" (Return) posts the same
// text once more and, now taken, the store keeps it as sent; "Delete" on a
// second refused text takes its stored row and its row in the list.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorButton.h"
#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

using testsupport::occurrences;

TEST_F(ProcessTest, ARefusedTextShowsItsErrorAndTheAlertSendsItAgainOrDeletesIt) {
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
    auto postsToBob = [&] {
        size_t count = 0;
        for (const auto& post : chat.posts())
            if (const auto text = postedText(post); text && text->to == "7881000002") ++count;
        return count;
    };

    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "hi", "bob-hi")));
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab") == "1"; }, 30)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(openFirstConversation(app, *window, "7881000002")) << app.log();
    ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();

    // A refused text: kept as failed (state 4), its error button shown.
    auto sendRefused = [&](const std::string& words) -> std::optional<std::pair<int, int>> {
        chat.setRefusePosts(true);
        const size_t before = postsToBob();
        xdotool("type --delay 30 '" + words + "'");
        xdotool("key Return");
        EXPECT_TRUE(waitFor([&] { return postsToBob() == before + 1; }, 20)) << app.log();
        EXPECT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab where Message_State = 4") == "1"; }, 20))
            << sql("select ID, Message_State from MessagesTab") << "\n" << app.log();
        // The new row slides in: the button counts once two shots agree.
        std::optional<std::pair<int, int>> button, previous;
        EXPECT_TRUE(waitFor([&] {
            previous = button;
            const auto shot = shoot("process-send-error.png");
            button = shot ? errorButtonIn(*shot, *window) : std::nullopt;
            return button.has_value() && button == previous;
        }, 20)) << "no error button on screen";
        return button;
    };
    auto openAlert = [&](std::pair<int, int> button) -> std::optional<std::array<int, 4>> {
        const size_t shown = occurrences(app.log(), "the send-error alert is shown");
        // A click the list takes while it still moves is given again.
        EXPECT_TRUE(waitFor([&] {
            clickAt(button.first, button.second);
            return waitFor([&] { return occurrences(app.log(), "the send-error alert is shown") > shown; }, 4);
        }, 20)) << app.log();
        std::optional<std::array<int, 4>> alert;
        EXPECT_TRUE(waitFor([&] { return (alert = windowGeometry("^The message was not sent$")).has_value(); }, 20));
        return alert;
    };

    const auto first = sendRefused("first try");
    ASSERT_TRUE(first);
    ASSERT_TRUE(openAlert(*first));
    shoot("process-send-error-alert.png");
    chat.setRefusePosts(false);
    xdotool("key Return");  // "Try Again", the default
    ASSERT_TRUE(app.waitForLog("the send-error alert ended with 1000", 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return postsToBob() == 2; }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab where Message_State = 2") == "1"; }, 20))
        << sql("select ID, Message_State from MessagesTab") << "\n" << app.log();
    EXPECT_EQ(sql("select count(*) from MessagesTab where Message_State = 4"), "0");

    const auto second = sendRefused("second try");
    ASSERT_TRUE(second);
    const std::string failedRow = sql("select ID from MessagesTab where Message_State = 4");
    ASSERT_FALSE(failedRow.empty());
    const auto alert = openAlert(*second);
    ASSERT_TRUE(alert);
    // "Delete" is the second button from the right on the alert's bottom row.
    clickAt((*alert)[0] + 263, (*alert)[1] + (*alert)[3] - 32);
    ASSERT_TRUE(app.waitForLog("the send-error alert ended with 1001", 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab where ID = " + failedRow) == "0"; }, 20))
        << sql("select ID, Message_State from MessagesTab") << "\n" << app.log();
    EXPECT_EQ(sql("select count(*) from MessagesTab"), "2") << "bob's text and the resent one stay";
    EXPECT_EQ(postsToBob(), 3u) << "a deleted text is not posted again";
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("process-send-error-deleted.png");
        return shot && !errorButtonIn(*shot, *window);
    }, 20)) << "the deleted text's row stayed";

    // Without a window manager the keyboard stays with the closed sheet: a
    // click gives it back to the main window.
    clickAt((*window)[0] + kFirstConversationRow.first, (*window)[1] + kFirstConversationRow.second);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
