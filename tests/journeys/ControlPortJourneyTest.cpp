// A client whose control port another program holds, on the demo's
// organisation under the window manager: it says so once, in an alert that
// names the port and in its log, and runs on; its user signs in as usual.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// A loopback port held by a listening socket of the test's own.
class HeldPort {
public:
    HeldPort() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 1) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort() {
        if (socket_ >= 0) ::close(socket_);
    }
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

class ControlPortJourneyTest : public JourneyTest {};

// F2's port race: the client started on a port that is taken.
TEST_F(ControlPortJourneyTest, AClientWhoseControlPortIsTakenSaysSoOnceAndRunsOn) {
    const HeldPort held;
    ASSERT_GT(held.port(), 0);
    const std::string port = std::to_string(held.port());
    Home home;
    plat::Value settings = org.settings();
    settings["control.port"] = held.port();
    home.setting(plat::writeJson(settings));
    AppRun alice(LUMORO_APP_PATH, {}, home, x.display());
    EXPECT_TRUE(alice.waitForLog("Error starting HTTP Server: cannot listen on 127.0.0.1:" + port +
                                 " (Address already in use)", 20))
        << alice.log();
    ASSERT_TRUE(alice.waitForLog("the control interface's notice is shown: port " + port + " is taken", 30)) << alice.log();
    const std::string title = "The CRM interface is off";
    ASSERT_TRUE(waitFor([&] { return !shownWindowIds(x, "--name '^" + title + "$'").empty(); }, 15)) << alice.log();
    x.screenshot(shots() + "/journey-control-port-taken.png");
    ASSERT_TRUE(dismissAlert(title)) << alice.log();

    ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
    EXPECT_EQ(occurrences(alice.log(), "the control interface's notice is shown"), 1u) << "told once";
    EXPECT_EQ(alice.controlPort(), 0) << "no interface listens";
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
