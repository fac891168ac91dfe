#pragma once
// A desktop session of its own for notification tests: a private session
// bus (dbus-daemon), a virtual display (the Xvfb launcher) and the dunst
// notification service on both, with dbus-monitor recording what crosses
// the bus (the Notify calls exactly as sent, and the launcher's count
// signals). Everything is stopped with its process group when the object
// goes away, also after a failed test.
//
//   testsupport::NotificationDaemon daemon;
//   if (!testsupport::NotificationDaemon::available()) GTEST_SKIP();
//   ASSERT_TRUE(daemon.start()) << daemon.error();
//   setenv("DBUS_SESSION_BUS_ADDRESS", daemon.busAddress().c_str(), 1);
//   daemon.closeAll();  auto json = daemon.history();  daemon.invokeDefaultAction();
//   auto sent = daemon.notifyCalls();  auto counts = daemon.launcherCounts();

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

namespace testsupport {

// One Notify call as the bus carried it.
struct RecordedNotice {
    std::string appName;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;  // key, label, key, label...
    std::string soundName;             // the "sound-name" hint, or empty
};

class NotificationDaemon {
public:
    NotificationDaemon() = default;
    ~NotificationDaemon() { stop(); }
    NotificationDaemon(const NotificationDaemon&) = delete;
    NotificationDaemon& operator=(const NotificationDaemon&) = delete;

    // True when dbus-daemon, dbus-monitor, Xvfb, dunst and dunstctl are installed.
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

    // Every Notify call so far, in order.
    std::vector<RecordedNotice> notifyCalls() const;
    // The "count" of every launcher-entry Update signal so far, in order
    // (-1 for a signal without one).
    std::vector<int64_t> launcherCounts() const;

private:
    bool startBus();
    bool startMonitor();
    std::string dunstctl(const std::string& arguments) const;
    bool fail(std::string message);

    TempDir folder_;  // declared first, so it goes after the processes
    ChildProcess bus_;
    ChildProcess monitor_;
    Xvfb display_;
    ChildProcess dunst_;
    std::string busAddress_;
    std::string error_;
};

}  // namespace testsupport
