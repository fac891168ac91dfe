// The unread total in the running program: alice, signed in through
// kamailio, the test service and the chat service on a session bus of the
// test's own (the notification daemon, which records the launcher-entry
// signals), gets two texts from bob. The left pane's badge and the launcher
// entry count them, each text's desktop notification has bob's directory
// name as its title, and reading his conversation takes both counts to 0.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/NotificationDaemon.h"

namespace apptest {
namespace {

using testsupport::waitFor;

bool launcherShows(const testsupport::NotificationDaemon& daemon, int64_t count) {
    const auto counts = daemon.launcherCounts();
    return !counts.empty() && counts.back() == count;
}

TEST_F(ProcessTest, TheUnreadTotalOnTheLeftPaneAndTheLauncherFollowsReadingAConversation) {
    if (!testsupport::Kamailio::available() || !testsupport::NotificationDaemon::available())
        GTEST_SKIP() << "kamailio, dbus-daemon, dbus-monitor, dunst or Xvfb is not installed";
    testsupport::NotificationDaemon daemon;
    ASSERT_TRUE(daemon.start()) << daemon.error();
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(aliceBobAndCarol());
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display(), {}, {"DBUS_SESSION_BUS_ADDRESS=" + daemon.busAddress()});
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);

    ASSERT_TRUE(org.chat->push("7881000001", pushedText("7881000002", "7881000001", "hi", "bob-hi")));
    ASSERT_TRUE(org.chat->push("7881000001", pushedText("7881000002", "7881000001", "are you there", "bob-there")));
    EXPECT_TRUE(waitFor([&] { return launcherShows(daemon, 2); }, 30)) << app.log();
    std::optional<ScreenPixels> shot;
    EXPECT_TRUE(waitFor([&] {
        shot = shoot("process-unread-total-two.png");
        return shot && unreadBadge(*shot, *window).count > 100;
    }, 15)) << app.log();
    ASSERT_TRUE(waitFor([&] { return daemon.notifyCalls().size() >= 2; }, 20)) << app.log();
    for (const auto& notice : daemon.notifyCalls()) EXPECT_EQ(notice.summary, "Bob Builder") << notice.body;

    ASSERT_TRUE(openFirstConversation(app, *window, "7881000002")) << app.log();
    EXPECT_TRUE(waitFor([&] { return launcherShows(daemon, 0); }, 30)) << app.log();
    EXPECT_TRUE(waitFor([&] {
        shot = shoot("process-unread-total-read.png");
        return shot && unreadBadge(*shot, *window).count == 0;
    }, 15)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
