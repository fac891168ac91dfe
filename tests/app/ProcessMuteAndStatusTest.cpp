// Bob's page in the running program, opened from his conversation: alice,
// signed in through kamailio and the test service, has user 42 (bob's
// number) and his conversation in her chat store. The page's notifications
// switch mutes the stored conversation for a year (its row in "dialogs"
// read back with sqlite3 and tlcodec), and the switch shows it. Bob's
// presence at the service follows his push socket (held open by an
// openssl client as his): the organisation's presence, fetched when alice
// shows her contacts tab, turns his page's status line to "online", and
// once his socket is gone to "last seen just now", the page left open.

#include <chrono>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "BobsPageFixture.h"
#include "testsupport/ChildProcess.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The left pane's contacts and messages tabs, from the window's left.
constexpr int kContactsTabX = 35, kMessagesTabX = 104;

class MuteAndStatusTest : public BobsPageTest {
protected:
    void SetUp() override {
        BobsPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // His conversation, a minute old.
        const std::string now = std::to_string(std::time(nullptr));
        chatStoreQuery(t70, "insert or replace into dialogs (peer_id, top_message, last_message_date, unread_count, "
                            "type, notify_settings, last_marked_message, sync_message_id, last_marked_date, "
                            "last_real_message_date) values (42, 0, " + now + " - 60, 0, 0, null, 0, 0, 0, " + now +
                                " - 60)");
    }
    // The stored notification settings of bob's conversation, as tlcodec reads them.
    std::string storedSettings() const {
        return testsupport::runCommand("sqlite3 '" + t70.string() +
                                       "' \"select hex(notify_settings) from dialogs where peer_id = 42\" | '" +
                                       std::string(LUMORO_TLCODEC_PATH) + "' decode")
            .output;
    }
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

// The time of the first log line after `from` that holds `fragment`, in
// milliseconds of the day; none when there is none.
std::optional<long> loggedAt(const std::string& log, const std::string& fragment, size_t from = 0) {
    const size_t at = log.find(fragment, from);
    if (at == std::string::npos) return std::nullopt;
    const size_t line = log.rfind('\n', at);
    std::smatch time;
    const std::string head = log.substr(line == std::string::npos ? 0 : line + 1, 40);
    if (!std::regex_search(head, time, std::regex("([0-9]{2}):([0-9]{2}):([0-9]{2})\\.([0-9]{3})"))) return std::nullopt;
    return ((std::stol(time[1].str()) * 60 + std::stol(time[2].str())) * 60 + std::stol(time[3].str())) * 1000 +
           std::stol(time[4].str());
}

TEST_F(MuteAndStatusTest, BobsPageFollowsHisPresenceFromOnlineToAwayWithoutReopening) {
    // The fixture's chat service answers presence: bob holds a push socket there.
    org.organisation->setInstantMessagingService(*org.chat);
    const auto [host, port] = [&] {
        const std::string both = org.chat->hostAndPort();
        return std::make_pair(both.substr(0, both.find(':')), both.substr(both.find(':') + 1));
    }();
    const std::string upgrade = "GET /lumoro/uc/im/sub/7881000002 HTTP/1.1\\r\\nHost: " + host +
                                "\\r\\nUpgrade: websocket\\r\\nConnection: Upgrade\\r\\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\\r\\nSec-WebSocket-Version: 13\\r\\n\\r\\n";
    testsupport::ChildProcess bob;
    std::string error;
    // The socket stays open while the client's input does.
    ASSERT_TRUE(bob.start({.argv = {"sh", "-c", "{ printf '" + upgrade + "'; exec sleep 600; } | openssl s_client -quiet "
                                                "-connect " + host + ":" + port},
                           .logFile = home.dir.path() / "bob-socket.log"},
                          error))
        << error;
    ASSERT_TRUE(waitFor([&] { return org.chat->openSockets("7881000002") == 1; }, 20)) << bob.log();

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openBobsPage(app));
    ASSERT_TRUE(app.waitForLog("the status line of user 42 reads \"offline\"", 10)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto showTab = [&](int tabX) { clickAt((*window)[0] + tabX, (*window)[1] + (*window)[3] - kTabStripFromBottom); };
    // Each look at the contacts tab fetches the organisation's presence; the
    // page's line follows within a second of the presence reaching the user.
    const auto follows = [&](const std::string& presence, const std::string& line, const std::string& shot) {
        const size_t from = app.log().size();
        ASSERT_TRUE(waitFor([&] {
            showTab(kMessagesTabX);
            showTab(kContactsTabX);
            return app.waitForLog("chat user 42 is " + presence + " by the organisation's presence", 3);
        }, 20)) << app.log();
        const std::string reads = "the status line of user 42 reads \"" + line + "\"";
        ASSERT_TRUE(waitFor([&] { return app.log().find(reads, from) != std::string::npos; }, 5)) << app.log();
        const std::string log = app.log();
        const auto told = loggedAt(log, "chat user 42 is " + presence, from), shown = loggedAt(log, reads, from);
        ASSERT_TRUE(told && shown) << log;
        EXPECT_LE(*shown - *told, 1000) << log;
        ASSERT_TRUE(shoot(shot));
    };
    ASSERT_NO_FATAL_FAILURE(follows("online", "online", "process-status-page-online.png"));

    // He goes: his socket closes.
    bob.stop();
    ASSERT_TRUE(waitFor([&] { return org.chat->openSockets("7881000002") == 0; }, 20));
    ASSERT_NO_FATAL_FAILURE(follows("offline", "last seen just now", "process-status-page-away.png"));
    EXPECT_EQ(testsupport::occurrences(app.log(), "the page of user 42 is shown"), 1u) << "the page was not opened again";
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
