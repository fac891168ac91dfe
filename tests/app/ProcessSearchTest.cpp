// The global search of the running program: alice types into the
// conversations column's search field and finds a colleague of the
// company directory and a stored text; the text opens its conversation at
// it, highlighted, and the colleague's conversation carries what she writes
// to the chat service.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "foundation/DataEncoding.h"
#include "store/lumMessage.h"
#include "testsupport/ChatService.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(ProcessTest, TypedTextFindsAColleagueAndAStoredTextWhichOpensItsConversationAtIt) {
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
    int sent = 0;
    auto push = [&](const std::string& words) {
        ++sent;
        return chat.push("7881000001", pushedText("7881000002", "7881000001", words, "bob-" + std::to_string(sent),
                                                  1765000000000 + int64_t(sent) * 1000));
    };
    // The found text, then enough newer ones that it is not in the first page.
    ASSERT_TRUE(push("card game tonight?"));
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(push("later " + std::to_string(i)));
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab") == "41"; }, 30)) << app.log();
    const std::string foundRow = sql("select min(ID) from MessagesTab");
    ASSERT_FALSE(foundRow.empty());

    // The column's search field: the kit's light grey box, 210 by 32.
    std::optional<ScreenRect> field;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-search-field.png");
        if (!shot) return false;
        for (const ScreenRect& box : shot->boxesOf(244, 244, 244, 150, 26))
            if (box.height > 25 && box.height <= 32) field = box;
        return field.has_value();
    }, 20)) << "no search field in the conversations column";
    clickAt(field->midX(), field->midY());
    xdotool("type --delay 60 'car'");
    ASSERT_TRUE(app.waitForLog("search lists 2 rows: user Carol Cook, message in Bob Builder", 20)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] {
        // The two rows are drawn: ink in the second row's text.
        const auto shot = shoot("process-search-results.png");
        return shot && shot->inkPixels(ScreenRect{(*window)[0] + 70, (*window)[1] + kFirstConversationRow.second + kConversationRowHeight - 25,
                                                  150, 40}) > 30;
    }, 10));

    // The found text opens bob's conversation at it, highlighted.
    const int rowX = (*window)[0] + kFirstConversationRow.first;
    clickAt(rowX, (*window)[1] + kFirstConversationRow.second + kConversationRowHeight);
    ASSERT_TRUE(app.waitForLog("conversation with 7881000002 opened from the search at a found message", 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("highlighted (stored row " + foundRow + ")", 20)) << app.log();
    std::optional<ScreenPixels> highlighted;
    EXPECT_TRUE(waitFor([&] {
        highlighted = shoot("process-search-jump.png");
        // The highlighted row's background (244, 244, 244), wide across the list.
        return highlighted && !highlighted->boxesOf(244, 244, 244, 300, 30).empty();
    }, 10)) << "no highlighted row";

    // Carol, who never wrote: her conversation carries alice's text to her.
    clickAt(rowX, (*window)[1] + kFirstConversationRow.second);
    ASSERT_TRUE(app.waitForLog("conversation with 7881000003 opened from the search", 20)) << app.log();
    // Into the composer at the bottom of the conversation.
    clickAt((*window)[0] + (*window)[2] * 65 / 100, (*window)[1] + (*window)[3] - 29);
    xdotool("type --delay 40 'hi'");
    xdotool("key Return");
    // Opening a conversation may post notices of its own; the text is the one saying "hi".
    PostedText hi;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& post : chat.posts())
            if (auto posted = postedText(post); posted && posted->text == "hi") hi = *posted;
        return !hi.text.empty();
    }, 20)) << app.log();
    EXPECT_EQ(hi.to, "7881000003");
    EXPECT_TRUE(waitFor([&] {
        return sql("select Local_UUID || ' ' || Remote_UUID from MessagesTab where Remote_UUID = '7881000003'") ==
               "7881000001 7881000003";
    }, 20)) << sql("select ID, Local_UUID, Remote_UUID, Partner_Contact from MessagesTab where ID > 41");
    ASSERT_TRUE(shoot("process-search-carol.png"));

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// The toolbar's search box searches as the column's field does: the
// conversations column shows what it finds for a colleague and for a text,
// and a found text opens its conversation.
TEST_F(ProcessTest, TheToolbarsSearchBoxShowsTheColumnsResultsForAColleagueAndForAText) {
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
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "Hello from bob", "bob-1", 1765000000000)));
    ASSERT_TRUE(waitFor([&] { return storeQuery(home, "select count(*) from MessagesTab") == "1"; }, 30)) << app.log();

    // Of the kit's light grey boxes, the toolbar's is the one nearest the top.
    std::optional<ScreenRect> box;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-toolbar-search.png");
        if (!shot) return false;
        for (const ScreenRect& found : shot->boxesOf(244, 244, 244, 150, 18))
            if (found.height <= 32 && (!box || found.y < box->y)) box = found;
        return box.has_value();
    }, 20)) << "no search box";
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_LT(box->y, (*window)[1] + 60) << "the topmost box is the toolbar's";
    clickAt(box->midX(), box->midY());
    xdotool("type --delay 60 'Carol'");
    ASSERT_TRUE(app.waitForLog("search lists 1 rows: user Carol Cook", 20)) << app.log();
    for (int i = 0; i < 5; ++i) xdotool("key BackSpace");
    xdotool("type --delay 60 'Hello'");
    ASSERT_TRUE(app.waitForLog("search lists 1 rows: message in Bob Builder", 20)) << app.log();
    ASSERT_TRUE(shoot("process-toolbar-search-results.png"));
    const int rowX = (*window)[0] + kFirstConversationRow.first;
    clickAt(rowX, (*window)[1] + kFirstConversationRow.second);
    ASSERT_TRUE(app.waitForLog("conversation with 7881000002 opened from the search at a found message", 20)) << app.log();
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
