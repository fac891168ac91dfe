// STUN NAT type detection against a real STUN server on loopback, and the
// "X-nat" header it puts on REGISTER.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "StackPeer.h"
#include "sipengine/stack/NatTypeStore.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"

using namespace stacktest;

namespace {

bool udpPortTaken(const char* ip, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    inet_pton(AF_INET, ip, &addr.sin_addr);
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0;
    ::close(fd);
    return taken;
}

uint16_t freeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// True once the server answers a STUN binding request on that address.
bool answersStun(const char* ip, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &to.sin_addr);
    const unsigned char request[20] = {0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42,
                                       'p', 'r', 'o', 'b', 'e', 'p', 'r', 'o', 'b', 'e', '0', '1'};
    ::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    timeval wait{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    unsigned char reply[512];
    const bool answered = ::recv(fd, reply, sizeof reply, 0) >= 20;
    ::close(fd);
    return answered;
}

// coturn as a plain STUN server on 127.0.0.1 and 127.0.0.2 (loopback has
// the whole 127/8), so CHANGE-REQUEST can be answered from another address.
class StunServer {
public:
    bool start() {
        // Ports are picked free but bound only when coturn starts, so another
        // test may take one in between. coturn then keeps retrying the bind
        // and answers nothing, so give up on that launch and pick fresh ports.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (launchOnce()) return true;
            std::fprintf(stderr, "STUN server did not come up on port %u; trying fresh ports\n", unsigned(port_));
            stop();
        }
        return false;
    }
    ~StunServer() { stop(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    bool launchOnce() {
        // The alternate port (one above) must be free on both addresses too.
        do {
            port_ = freeUdpPort();
        } while (port_ >= 65535 || udpPortTaken("127.0.0.2", port_) || udpPortTaken("127.0.0.1", port_ + 1) ||
                 udpPortTaken("127.0.0.2", port_ + 1));
        const std::string log = logFile();
        std::filesystem::remove(log);
        // Each server keeps its pid file in its own folder: the default
        // /var/run/turnserver.pid is shared by every coturn on the machine.
        const std::string pidFile = (folder_ / "turnserver.pid").string();
        const std::string port = std::to_string(port_);
        const std::string altPort = std::to_string(port_ + 1);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            const int fd = ::open("/dev/null", O_WRONLY);
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
            // NAT detection speaks UDP only: TCP listeners would be one more
            // set of ports that must happen to be free.
            ::execl("/usr/bin/turnserver", "turnserver", "-n", "--stun-only", "--no-cli", "--no-tls", "--no-dtls",
                    "--no-tcp", "--listening-ip=127.0.0.1", "--listening-ip=127.0.0.2",
                    ("--listening-port=" + port).c_str(), ("--alt-listening-port=" + altPort).c_str(), "--simple-log",
                    ("--log-file=" + log).c_str(), ("--pidfile=" + pidFile).c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) return false;
        ::setpgid(pid_, pid_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            if (logMentions("Cannot bind")) return false;
            // Bound is not yet serving: wait until both addresses and the
            // alternate port answer, or detection would read "Blocked".
            if (answersStun("127.0.0.1", port_) && answersStun("127.0.0.2", port_) &&
                answersStun("127.0.0.2", port_ + 1))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    std::string logFile() const { return (folder_ / "turnserver.log").string(); }
    bool logMentions(const std::string& text) const {
        std::ifstream in(logFile());
        std::stringstream content;
        content << in.rdbuf();
        return content.str().find(text) != std::string::npos;
    }

    testsupport::TempDir folder_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

class NatTest : public ::testing::Test {
protected:
    void SetUp() override {
        NatTypeStore::shared().reset();
        ASSERT_EQ(::access("/usr/bin/turnserver", X_OK), 0) << "coturn is not installed";
    }
    void TearDown() override { NatTypeStore::shared().reset(); }
};

TEST_F(NatTest, OpenAddressIsDetectedAndStored) {
    StunServer stun;
    ASSERT_TRUE(stun.start());
    StackPeer peer;
    ASSERT_EQ(peer.start(), kSuccess);
    ASSERT_EQ(peer.endpoint.detectNat(stun.address()), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.natResults.empty(); }, 10));
    const NatResult result = peer.natResults.front();
    EXPECT_EQ(result.type, int(NatType::Open));
    EXPECT_EQ(result.name, "Open");
    EXPECT_EQ(result.storedType, 2);
    EXPECT_EQ(NatTypeStore::shared().type(), 2);
    EXPECT_EQ(NatTypeStore::shared().headerValue(), "2 Open");
}

TEST_F(NatTest, SilentServerMeansBlocked) {
    StackPeer peer;
    ASSERT_EQ(peer.start(), kSuccess);
    ASSERT_EQ(peer.endpoint.detectNat("127.0.0.1:" + std::to_string(freeUdpPort())), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.natResults.empty(); }, 10));
    EXPECT_EQ(peer.natResults.front().type, int(NatType::Blocked));
    EXPECT_EQ(NatTypeStore::shared().name(), "Blocked");
    EXPECT_EQ(peer.endpoint.detectNat("no such server"), kInvalidArgument);
}

TEST_F(NatTest, StoreCutsLongNames) {
    NatTypeStore::shared().set(6, std::string(150, 'n'));
    EXPECT_EQ(NatTypeStore::shared().name().size(), 99u);
    EXPECT_EQ(NatTypeStore::shared().headerValue().size(), 101u);
}

TEST_F(NatTest, RegisterCarriesXNatOnlyOnceATypeIsKnown) {
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    StunServer stun;
    ASSERT_TRUE(stun.start());
    StackPeer peer;
    ASSERT_EQ(peer.start(), kSuccess);
    AccountConfig account;
    account.idUri = "sip:alice@" + kamailio.domain();
    account.registrarUri = kamailio.registrar("udp");
    account.password = kamailio.password();
    account.regHeaders = {{"X-Test", "keep"}};
    int first = -1;
    ASSERT_EQ(peer.endpoint.accAdd(account, &first), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); }));
    ASSERT_EQ(kamailio.countInLog("X-nat=[<null>] X-Test=[keep]"), 2u) << kamailio.log();  // challenge + retry

    ASSERT_EQ(peer.endpoint.detectNat(stun.address()), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.natResults.empty(); }, 10));
    // An ordinary refresh keeps the headers its registration was made with.
    ASSERT_EQ(peer.endpoint.accSetRegistration(first, true, 0), kSuccess);
    ASSERT_TRUE(kamailio.waitForLog("X-nat=[<null>] X-Test=[keep]", 3, 4));
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 2; }));
    // A forced refresh sends the fresh type and nothing else.
    ASSERT_EQ(peer.endpoint.accSetRegistration(first, true, 1), kSuccess);
    EXPECT_TRUE(kamailio.waitForLog("REQ REGISTER proto=udp from=sip:alice@lumoro.test ruri=" +
                                        kamailio.registrar("udp") + " X-nat=[2 Open] X-Test=[<null>]",
                                    3)) << kamailio.log();
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 3; }));
    // A registration made after detection carries it with its own headers.
    account.idUri = "sip:bob@" + kamailio.domain();
    ASSERT_EQ(peer.endpoint.accAdd(account, nullptr), kSuccess);
    EXPECT_TRUE(kamailio.waitForLog("from=sip:bob@lumoro.test ruri=" + kamailio.registrar("udp") +
                                        " X-nat=[2 Open] X-Test=[keep]", 3));
    ASSERT_TRUE(peer.waitFor([&] {
        int ok = 0;
        for (const auto& info : peer.registrations) ok += info.statusCode == 200 ? 1 : 0;
        return ok >= 4;
    }));
}

}  // namespace
