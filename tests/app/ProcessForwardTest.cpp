// Forwarding in the running program: alice, signed in through kamailio and
// the test service with bob and carol in the directory, picks bob's three
// texts, presses Forward and chooses carol's conversation in the list: it
// opens, shows the three after her own text, and the chat service is
// handed the three for carol in their order. From bob's page (his user in
// alice's chat store) Share Contact and carol's row send his card into her
// conversation: it shows there at once and goes to carol.

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "TimeBands.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The user page's Share Contact row, from the main window's top left.
constexpr int kShareRowX = 550, kShareRowY = 277;

TEST_F(ProcessTest, ThreeOfBobsTextsForwardedToCarolOpenHerConversationAndReachHerInOrder) {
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
    auto rowsWith = [&](const std::string& number) {
        return storeQuery(home, "select count(*) from MessagesTab where Partner_Contact = '" + number + "'");
    };

    // Carol wrote first; bob's three texts come later, so his conversation is the list's first row.
    const int64_t start = 1765000000000;
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000003", "7881000001", "carol here", "carol-0", start)));
    ASSERT_TRUE(waitFor([&] { return rowsWith("7881000003") == "1"; }, 30)) << app.log();
    const std::vector<std::string> words{"one", "two", "three"};
    for (size_t n = 0; n < words.size(); ++n)
        ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", words[n], "bob-" + std::to_string(n),
                                                       start + int64_t(n + 1) * 120000)));
    ASSERT_TRUE(waitFor([&] { return rowsWith("7881000002") == "3"; }, 30)) << app.log();

    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto [left, top, width, height] = *window;
    ASSERT_TRUE(openFirstConversation(app, *window, "7881000002")) << app.log();
    ASSERT_TRUE(app.waitForLog("all 3 stored messages of the conversation are read", 20)) << app.log();

    // The three time stamps, picked newest first: the forward still goes oldest first.
    const int viewRight = left + width, listTop = top + 110, listBottom = top + height - 58;
    const ScreenRect timeColumn{viewRight - 70, listTop, 50, listBottom - listTop};
    // The list fills and scrolls after the screen is in place: the stamps are
    // read from a screen that has stopped changing, or a press lands on a
    // row that has moved on.
    std::vector<int> bands;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shootSettled("process-forward-bobs-texts.png");
        return shot && (bands = timeBands(*shot, timeColumn)).size() == 3;
    }, 20)) << bands.size() << " time stamps in the list";
    for (size_t n = 0; n < bands.size(); ++n) {
        clickAt(viewRight - 45, bands[bands.size() - 1 - n]);
        ASSERT_TRUE(app.waitForLog(std::to_string(n + 1) + " messages picked", 10)) << app.log();
    }
    // The composer's Forward button, at the bar's right end.
    clickAt(viewRight - 50, top + height - 29);
    ASSERT_TRUE(app.waitForLog("the forward panel is asked for 3 picked messages", 10)) << app.log();
    shoot("process-forward-panel.png");

    // Carol's row, the list's second: her conversation opens and takes the three.
    clickInWindow(*window, kFirstConversationRow.first, kFirstConversationRow.second + kConversationRowHeight);
    ASSERT_TRUE(app.waitForLog("3 picked service messages forwarded", 20)) << app.log();
    std::vector<std::string> received;
    EXPECT_TRUE(waitFor([&] {
        received.clear();
        for (const auto& posted : postedTextsTo(chat, "7881000003")) received.push_back(posted.text);
        return received.size() >= 3;
    }, 20)) << app.log();
    EXPECT_EQ(received, words) << app.log();
    EXPECT_TRUE(waitFor([&] { return rowsWith("7881000003") == "4"; }, 20)) << app.log();
    EXPECT_EQ(rowsWith("7881000002"), "3");
    shoot("process-forward-carols-conversation.png");

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(ProcessTest, BobsCardSharedFromHisPageShowsInCarolsConversationAndReachesHer) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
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

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("main window shown", 30)) << app.log();
    ASSERT_TRUE(waitFor([&] { return chat.openSockets("7881000001") > 0; }, 30)) << app.log();
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000003", "7881000001", "carol here", "carol-0")));
    ASSERT_TRUE(waitFor([&] {
        return storeQuery(home, "select count(*) from MessagesTab where Partner_Contact = '7881000003'") == "1";
    }, 30)) << app.log();
    ASSERT_TRUE(app.waitForLog("Carol Cook", 20)) << app.log();
    ASSERT_NO_FATAL_FAILURE(openConversationByMsgLink(app, home, "7881000002"));
    ASSERT_TRUE(waitForKeyboardFocus());
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Right");
        return app.waitForLog("the page of user 42 is shown", 2);
    }, 20)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto [left, top, width, height] = *window;
    // The page slides in: its rows take clicks once it stands drawn.
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-share-bobs-page.png");
        return shot && shot->textContrast({left + 300, top + 160, width - 320, 260}) > 3;
    }, 20));

    // The page's second row, Share Contact, then carol's row in the list.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kShareRowX, kShareRowY);
        return app.waitForLog("the share panel is shown for user 42", 2);
    }, 20)) << app.log();
    shoot("process-share-panel.png");
    const std::string placed = "the conversation screen is in place";
    const size_t placedBefore = testsupport::occurrences(app.log(), placed);
    const auto carolsRow = loggedRowOf(app.log(), "Carol Cook");
    ASSERT_TRUE(carolsRow) << app.log();
    clickInWindow(*window, kFirstConversationRow.first,
                  kFirstConversationRow.second + *carolsRow * kConversationRowHeight);
    ASSERT_TRUE(app.waitForLog("the contact card of user 42 is sent", 20)) << app.log();
    std::vector<PostedText> received;
    EXPECT_TRUE(waitFor([&] { return !(received = postedTextsTo(chat, "7881000003")).empty(); }, 20)) << app.log();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().text, "Bob Builder\n7881000002");
    EXPECT_TRUE(waitFor([&] {
        return storeQuery(home, "select count(*) from MessagesTab where Partner_Contact = '7881000003'") == "2";
    }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedBefore; }, 20));
    shoot("process-share-carols-conversation.png");

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
