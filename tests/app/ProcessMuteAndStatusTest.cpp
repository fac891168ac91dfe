// Bob's page in the running program, opened from his conversation: alice,
// signed in through kamailio and the test service, has user 42 (bob's
// number) and his conversation in her chat store. The page's notifications
// switch mutes the stored conversation for a year (its row in "dialogs"
// read back with sqlite3 and tlcodec), and the switch shows it. Bob, online
// when alice last heard of him, holds no push socket at the service: the
// organisation's presence that the contacts tab fetches makes his page's
// status line read "last seen just now", with the page left open.

#include <chrono>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ProcessFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The first cell of the left pane's tab strip, from the window's bottom left.
constexpr int kContactsTabX = 35;
constexpr int kBobsUserId = 42;

class MuteAndStatusTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped()) return;
        if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
            GTEST_SKIP() << "kamailio or sqlite3 is not installed";
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        org.organisation->setCompanyDirectory(aliceBobAndCarol());
        useOrganisation(home, *org.organisation);
        ASSERT_NO_FATAL_FAILURE(makeAlicesChatStore(org, home, t70));
        const std::string now = std::to_string(std::time(nullptr));
        // Online for another hour as far as alice's store knows; his conversation a minute old.
        chatStoreQuery(t70, "insert or replace into users (n_id, type, first_name, last_name, phone, access_hash, "
                            "lastseen, lastseen_update) values (42, 0, 'Bob', 'Builder', '7881000002', 0, " +
                                now + " + 3600, " + now + ")");
        chatStoreQuery(t70, "insert or replace into dialogs (peer_id, top_message, last_message_date, unread_count, "
                            "type, notify_settings, last_marked_message, sync_message_id, last_marked_date, "
                            "last_real_message_date) values (42, 0, " + now + " - 60, 0, 0, null, 0, 0, 0, " + now +
                                " - 60)");
    }
    // His page from his conversation, standing still.
    void openBobsPage(AppRun& app) {
        ASSERT_NO_FATAL_FAILURE(openBobsPageByMsgLink(app, home));
        ASSERT_TRUE(app.waitForLog("the page's picture is at", 20)) << app.log();
    }
    // The stored notification settings of bob's conversation, as tlcodec reads them.
    std::string storedSettings() const {
        return testsupport::runCommand("sqlite3 '" + t70.string() +
                                       "' \"select hex(notify_settings) from dialogs where peer_id = 42\" | '" +
                                       std::string(LUMORO_TLCODEC_PATH) + "' decode")
            .output;
    }
    AliceOrganisation org{true};
    Home home;
    fs::path t70;
};

TEST_F(MuteAndStatusTest, TheSwitchOnBobsPageMutesHisStoredConversationForAYear) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openBobsPage(app));
    EXPECT_EQ(chatStoreQuery(t70, "select count(*) from dialogs where peer_id = 42 and notify_settings is null"), "1");
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto box = loggedPoint(app.log(), "the page's notifications switch is");
    ASSERT_TRUE(box) << app.log();
    ASSERT_TRUE(shoot("process-mute-page-before.png"));

    const auto clicked = std::chrono::system_clock::now();
    ASSERT_TRUE(waitFor([&] {
        clickAt((*window)[0] + box->first, (*window)[1] + (*window)[3] - box->second);
        return app.waitForLog("the page's notifications switch is off", 2);
    }, 20)) << app.log();
    std::smatch muted;
    const std::string log = app.log();
    ASSERT_TRUE(std::regex_search(log, muted, std::regex("the notifications of conversation 42 are muted until ([0-9]+)")))
        << log;
    const long until = std::stol(muted[1].str());
    const long clickedAt = long(std::chrono::system_clock::to_time_t(clicked));
    EXPECT_GE(until, clickedAt + 31536000 - 1);
    EXPECT_LE(until, clickedAt + 31536000 + 20);
    // The row is written on the store's queue.
    std::string stored;
    EXPECT_TRUE(waitFor([&] {
        stored = storedSettings();
        return stored.find(std::to_string(until)) != std::string::npos;
    }, 10)) << stored;
    EXPECT_NE(stored.find("mute_until"), std::string::npos) << stored;
    EXPECT_EQ(chatStoreQuery(t70, "select last_message_date > 0 from dialogs where peer_id = 42"), "1")
        << "the rest of the row is kept";
    ASSERT_TRUE(shoot("process-mute-page-after.png"));
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(MuteAndStatusTest, BobsPageReadsLastSeenOnceThePresenceSaysHeIsGone) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openBobsPage(app));
    const std::string online = "the status line of user 42 reads \"online\"";
    ASSERT_TRUE(app.waitForLog(online, 10)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(shoot("process-status-page-online.png"));

    // The contacts tab fetches the organisation's presence: bob holds no push socket.
    ASSERT_EQ(org.chat->openSockets("7881000002"), 0u);
    const std::string away = "the status line of user 42 reads \"last seen just now\"";
    ASSERT_TRUE(waitFor([&] {
        clickAt((*window)[0] + kContactsTabX, (*window)[1] + (*window)[3] - kTabStripFromBottom);
        return app.waitForLog("chat user 42 is offline by the organisation's presence", 3);
    }, 20)) << app.log();
    const auto told = std::chrono::steady_clock::now();
    ASSERT_TRUE(app.waitForLog(away, 5)) << app.log();
    EXPECT_LE(std::chrono::steady_clock::now() - told, std::chrono::seconds(1));
    EXPECT_EQ(testsupport::occurrences(app.log(), "the page of user 42 is shown"), 1u) << "the page was not opened again";
    ASSERT_TRUE(shoot("process-status-page-away.png"));
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
