#pragma once
// A session bus of its own, watched: dbus-run-session starts a private bus
// and dbus-monitor on it, which tells the bus's address and then records
// every message that crosses it. For tests of what the application asks of
// desktop services (the file manager's ShowItems). Stopped with its process
// group when the object goes.
//
//   testsupport::SessionBusMonitor bus;
//   if (!testsupport::SessionBusMonitor::available()) GTEST_SKIP();
//   ASSERT_TRUE(bus.start()) << bus.error();
//   setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
//   auto calls = bus.methodCalls("ShowItems");

#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

namespace testsupport {

class SessionBusMonitor {
public:
    SessionBusMonitor() = default;
    ~SessionBusMonitor() { stop(); }
    SessionBusMonitor(const SessionBusMonitor&) = delete;
    SessionBusMonitor& operator=(const SessionBusMonitor&) = delete;

    // True when dbus-run-session and dbus-monitor are installed.
    static bool available();
    bool start();
    void stop() { session_.stop(); }
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }

    // The method calls of that member so far, each as the monitor printed
    // its arguments (one text per call).
    std::vector<std::string> methodCalls(const std::string& member) const;
    // The string arguments of one call as printed, in order.
    static std::vector<std::string> strings(const std::string& call);

private:
    TempDir folder_;
    ChildProcess session_;
    std::string address_;
    std::string error_;
};

}  // namespace testsupport
