/*
 * Finds free ports by binding sockets to them and reading back the result. The probe sockets are
 * closed again, so a port found here is not reserved and should be bound soon.
 * `launchWithFreshPorts` covers a port lost in between by repeating the launch.
 */
#include "testsupport/FreePorts.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "SocketAddress.h"
#include "testsupport/ChildProcess.h"

namespace testsupport {

namespace {

// Binds a socket of `type` to ip:port (0: any port); answers the port bound, 0 on failure.
uint16_t bindOnce(int type, const std::string& ip, uint16_t port, int* keep = nullptr) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address = socketAddress(ip, port);
    socklen_t length = sizeof address;
    uint16_t bound = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        bound = ntohs(address.sin_port);
    // With `keep`, the caller owns the open socket and must close it; on failure `keep` stays
    // untouched.
    if (keep && bound) *keep = fd;
    else ::close(fd);
    return bound;
}

}  // namespace

uint16_t freeUdpPort(const std::string& ip) { return bindOnce(SOCK_DGRAM, ip, 0); }

uint16_t freeTcpPort(const std::string& ip) { return bindOnce(SOCK_STREAM, ip, 0); }

uint16_t freePort() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        int tcp = -1;
        const uint16_t port = bindOnce(SOCK_STREAM, "127.0.0.1", 0, &tcp);
        if (!port) continue;
        // The TCP socket stays open during the UDP probe, so the number cannot be lost meanwhile.
        const bool udpFree = bindOnce(SOCK_DGRAM, "127.0.0.1", port) != 0;
        ::close(tcp);
        if (udpFree) return port;
    }
    return 0;
}

uint16_t freeUdpPortRun(int count) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Rounds down to an even start, as RTP/RTCP pairs expect: 40001 becomes 40000. A failed
        // probe gives 0, which the next check skips.
        const auto port = static_cast<uint16_t>(freeUdpPort() & ~1u);
        if (port <= 1024 || int(port) + count > 65535) continue;
        bool allFree = true;
        for (int next = 0; next < count && allFree; ++next)
            allFree = udpPortFree("127.0.0.1", static_cast<uint16_t>(port + next));
        if (allFree) return port;
    }
    return 0;
}

uint16_t freeUdpPortPair() { return freeUdpPortRun(2); }

// Any bind failure reads as not free, including an address this machine lacks.
bool udpPortFree(const std::string& ip, uint16_t port) { return bindOnce(SOCK_DGRAM, ip, port) != 0; }

bool tcpPortFree(const std::string& ip, uint16_t port) { return bindOnce(SOCK_STREAM, ip, port) != 0; }

bool waitUntilUdpPortTaken(uint16_t port, double seconds) {
    return waitFor([&] { return !udpPortFree("127.0.0.1", port); }, seconds);
}

// `launchOnce` must choose new ports itself on each call.
bool launchWithFreshPorts(const std::string& peer, const std::function<bool()>& launchOnce, int attempts) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (launchOnce()) return true;
        if (attempt < attempts) std::fprintf(stderr, "%s did not come up; trying fresh ports\n", peer.c_str());
    }
    return false;
}

}  // namespace testsupport
