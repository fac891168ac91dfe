// A stack whose SIP port is taken: the start fails, frees what it made
// (the leak check of an AddressSanitizer build sees the rest at exit) and
// the same endpoint starts once the port is free.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "StackPeer.h"

using namespace stacktest;

namespace {

// A socket of `type` holding a free loopback port until it goes.
class TakenPort {
public:
    explicit TakenPort(int type) : fd_(::socket(AF_INET, type, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            (type == SOCK_STREAM && ::listen(fd_, 1) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~TakenPort() { release(); }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

}  // namespace

TEST(SetUpTest, ATakenSipPortFailsTheStartAndLeavesNothingBehind) {
    const std::pair<Transport, int> kinds[] = {{Transport::Udp, SOCK_DGRAM}, {Transport::Tcp, SOCK_STREAM}};
    for (const auto& [type, socketType] : kinds) {
        SCOPED_TRACE(type == Transport::Udp ? "UDP" : "TCP");
        TakenPort taken(socketType);
        ASSERT_NE(taken.port(), 0);
        TransportConfig transport = transportOf(type);
        transport.port = taken.port();
        StackPeer peer;
        for (int round = 0; round < 3; ++round) {
            EXPECT_NE(peer.start({transport}), kSuccess) << round;
            EXPECT_FALSE(peer.endpoint.running());
        }
        taken.release();
        ASSERT_EQ(peer.start({transport}), kSuccess);
        EXPECT_EQ(peer.endpoint.localPort(type), taken.port());
        peer.endpoint.stop();
    }
}
