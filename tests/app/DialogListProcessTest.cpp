// The conversations tab of the running program: rows from the local store
// with the company directory's names and unread badges, and a swiped row
// deleted for good.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "store/lumMessage.h"
#include "testsupport/ChatService.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// Bob and carol write to alice; her conversations tab lists both under the
// directory's names with their unread counts. Bob's row, dragged aside and
// deleted, leaves nothing of his conversation in the store and does not
// come back when carol writes again.
TEST_F(ProcessTest, TheConversationsTabListsTheDirectorysNamesAndASwipedRowIsDeletedForGood) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    org.organisation->setCompanyDirectory(aliceBobAndCarol());
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    auto count = [&](const std::string& statement) {
        const std::string n = sql(statement);
        return n.empty() ? -1 : std::stoi(n);
    };
    int sent = 0;
    auto push = [&](const std::string& from, const std::string& words) {
        ++sent;
        return chat.push("7881000001", pushedText(from, "7881000001", words, from + "-" + std::to_string(sent),
                                                  1765000000000 + int64_t(sent) * 1000));
    };
    // Carol first, then bob twice. The order of the rows is the store's
    // (the service's times); the test finds bob's row either way.
    ASSERT_TRUE(push("7881000003", "carol here"));
    ASSERT_TRUE(push("7881000002", "bob one"));
    ASSERT_TRUE(push("7881000002", "bob two"));
    ASSERT_TRUE(waitFor([&] { return count("select count(*) from MessagesTab") == 3; }, 30)) << app.log();
    std::string rows;
    ASSERT_TRUE(waitFor([&] {
        const std::string log = app.log();
        for (size_t at = log.find("dialog list shows 2 conversations: "); at != std::string::npos;
             at = log.find("dialog list shows 2 conversations: ", at + 1)) {
            const std::string line = log.substr(at, log.find('\n', at) - at);
            if (line.find("Bob Builder [2]") != std::string::npos && line.find("Carol Cook [1]") != std::string::npos)
                rows = line;
        }
        return !rows.empty();
    }, 20)) << app.log();
    const bool bobFirst = rows.find("Bob Builder") < rows.find("Carol Cook");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(shoot("process-dialog-list.png"));

    // Dragged to the left past half the button, bob's row uncovers Delete.
    const int rowX = (*window)[0] + kFirstConversationRow.first;
    const int rowY = (*window)[1] + kFirstConversationRow.second + (bobFirst ? 0 : kConversationRowHeight);
    xdotool("mousemove " + std::to_string(rowX + 60) + " " + std::to_string(rowY) + " mousedown 1");
    for (int step = 1; step <= 8; ++step)
        xdotool("mousemove " + std::to_string(rowX + 60 - step * 12) + " " + std::to_string(rowY));
    xdotool("mouseup 1");
    std::optional<ScreenPixels> swiped;
    ASSERT_TRUE(waitFor([&] {
        swiped = shoot("process-dialog-list-swiped.png");
        return swiped && swiped->boxesOf(0xEC, 0x6F, 0x6F, 20, 30).size() == 1;
    }, 10)) << "no Delete button uncovered";
    const auto buttons = swiped->boxesOf(0xEC, 0x6F, 0x6F, 20, 30);
    clickAt(buttons[0].midX(), buttons[0].midY());
    ASSERT_TRUE(waitFor([&] {
        // The confirmation takes the keyboard once it is up.
        xdotool("key Return");
        return app.log().find("conversation with 7881000002 deleted from the list") != std::string::npos;
    }, 20)) << app.log();
    EXPECT_EQ(count("select count(*) from MessageSummaryTab where Partner_Contact = '7881000002'"), 0);
    EXPECT_EQ(count("select count(*) from MessagesTab where Partner_Contact = '7881000002'"), 0);
    EXPECT_EQ(count("select count(*) from MessageSummaryTab where Partner_Contact = '7881000003'"), 1);

    ASSERT_TRUE(push("7881000003", "carol again"));
    ASSERT_TRUE(waitFor([&] { return count("select count(*) from MessagesTab") == 2; }, 30)) << app.log();
    EXPECT_TRUE(waitFor([&] {
        return app.log().find("dialog list shows 1 conversations: Carol Cook [2]") != std::string::npos;
    }, 20)) << app.log();
    EXPECT_EQ(count("select count(*) from MessageSummaryTab where Partner_Contact = '7881000002'"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(shoot("process-dialog-list-after-delete.png"));

    // The main window takes the keyboard again, then quits.
    clickAt((*window)[0] + (*window)[2] * 3 / 4, (*window)[1] + (*window)[3] / 2);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
