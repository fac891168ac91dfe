#pragma once
// A desktop session of its own for notification tests: a private session
// bus (dbus-daemon), a virtual display (Xvfb, display chosen with
// -displayfd) and the dunst notification service on both. Everything is
// stopped when the object goes away, also after a failed test.
//
//   testsupport::NotificationDaemon daemon;
//   if (!testsupport::NotificationDaemon::available()) GTEST_SKIP();
//   ASSERT_TRUE(daemon.start()) << daemon.error();
//   setenv("DBUS_SESSION_BUS_ADDRESS", daemon.busAddress().c_str(), 1);
//   daemon.closeAll();  auto json = daemon.history();  daemon.invokeDefaultAction();

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testsupport {

class NotificationDaemon {
public:
    NotificationDaemon();
    ~NotificationDaemon();
    NotificationDaemon(const NotificationDaemon&) = delete;
    NotificationDaemon& operator=(const NotificationDaemon&) = delete;

    // True when dbus-daemon, Xvfb, dunst and dunstctl are installed.
    static bool available();

    bool start();
    void stop();
    const std::string& error() const { return error_; }

    const std::string& busAddress() const { return busAddress_; }
    // Notices the service currently shows.
    int displayedCount() const;
    // Closes every shown notice (they move to the history).
    void closeAll() const;
    // The service's history as dunstctl prints it (JSON text).
    std::string history() const;
    // Invokes the default action of the newest shown notice.
    void invokeDefaultAction() const;

private:
    std::string dunstctl(const std::string& arguments) const;
    bool waitForService();
    bool fail(std::string message);

    std::filesystem::path folder_;
    std::string busAddress_;
    std::string display_;
    pid_t bus_ = -1;
    pid_t xvfb_ = -1;
    pid_t dunst_ = -1;
    std::string error_;
};

}  // namespace testsupport
