// Desktop notices against a real notification service (dunst on a private
// session bus and display), and the log fallback where no bus answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/DesktopNotifications.h"
#include "testsupport/NotificationDaemon.h"
#include "uitest/UiTestEnvironment.h"

namespace {

// Points the session-bus address at `address` for the test's length.
class BusAddress {
public:
    // The old value is copied into a string, because the pointer from getenv() may no longer hold
    // it once setenv() has run.
    explicit BusAddress(const std::string& address) {
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previous_ = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left behind as an empty string.
    ~BusAddress() {
        if (previous_) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", previous_->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }

private:
    // Empty when the variable was not set at all, which differs from being set to "".
    std::optional<std::string> previous_;
};

TEST(DesktopNotifications, NoBusLogsTheNotice) {
    // No socket exists at this path, so the connection fails. The address must be in place before
    // connectToSessionBus() is called.
    BusAddress nowhere("unix:path=/nonexistent/lumoro-bus");
    plat::log::Capture log;
    auto notices = plat::DesktopNotifications::connectToSessionBus();
    EXPECT_FALSE(notices->usesNotificationService());
    notices->deliver({"Anony User", "hello there"});
    EXPECT_TRUE(log.contains("Desktop notice (no notification service): Anony User: hello there")) << log.joined();
}

TEST(DesktopNotifications, NoticeReachesTheServiceAndComesBackWhenActivated) {
    if (!testsupport::NotificationDaemon::available()) GTEST_SKIP() << "dunst, Xvfb or dbus-daemon missing";
    testsupport::NotificationDaemon daemon;
    ASSERT_TRUE(daemon.start()) << daemon.error();
    // Declared after the daemon, so it is destroyed first: the old address is back before the
    // private bus goes away.
    BusAddress bus(daemon.busAddress());
    auto notices = plat::DesktopNotifications::connectToSessionBus();
    ASSERT_TRUE(notices->usesNotificationService());

    std::optional<plat::Value> activated;
    notices->setActivationHandler([&](const plat::Value& info, const std::optional<std::string>& reply) {
        activated = info;
        // The default action is a plain click, so no reply text comes with it.
        EXPECT_FALSE(reply.has_value());
    });
    plat::DesktopNotice notice{"Ada Lovelace", "Are you there?"};
    notice.soundName = "PhoneRinging1";
    notice.userInfo = {{"number", "1002"}, {"message", "Are you there?"}};
    notices->deliver(notice);
    // The notice has to be on display before its action can be invoked, so the test pumps events
    // until the daemon counts it.
    ASSERT_TRUE(uitest::pumpUntil([&] { return daemon.displayedCount() == 1; }, 10));

    daemon.invokeDefaultAction();
    ASSERT_TRUE(uitest::pumpUntil([&] { return activated.has_value(); }, 10));
    EXPECT_EQ(activated->value("number", ""), "1002");

    // dunst puts a notice into its history when it closes, so the history is read after this.
    daemon.closeAll();
    const std::string history = daemon.history();
    EXPECT_NE(history.find("Ada Lovelace"), std::string::npos) << history;
    EXPECT_NE(history.find("Are you there?"), std::string::npos) << history;
}

}  // namespace
