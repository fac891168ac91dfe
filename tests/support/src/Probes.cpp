/*
 * Asks local servers over plain sockets whether they are up, and carries out short exchanges with
 * them. Each probe opens its own connected socket, waits with poll for a limited time and closes
 * the socket before returning. Failures are not told apart: they come back as false or as an empty
 * or partial reply, so callers can simply repeat a probe until a server is ready.
 */
#include "testsupport/Probes.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "SocketAddress.h"

namespace testsupport {

namespace {

// A socket connected to ip:port, -1 when that failed.
int connected(int type, const std::string& ip, uint16_t port) {
    // For a datagram socket connect sends nothing; it only fixes the peer, so that send needs no
    // address and datagrams from elsewhere are not received.
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in address = socketAddress(ip, port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool readable(int fd, double seconds) {
    // The time is cut to whole milliseconds, so 0.2 becomes 200 and anything under 0.001 does not
    // wait. An error or hang-up also counts as readable; the recv that follows tells them apart.
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(seconds * 1000)) > 0;
}

uint16_t localPort(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

}  // namespace

bool tcpConnects(uint16_t port, const std::string& ip) {
    const int fd = connected(SOCK_STREAM, ip, port);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// An empty result can mean no socket, a failed send, no reply in time or an empty datagram. A
// reply beyond 4096 bytes is cut.
std::string udpExchange(const std::string& ip, uint16_t port, const std::string& payload, double seconds) {
    const int fd = connected(SOCK_DGRAM, ip, port);
    if (fd < 0) return {};
    std::string reply;
    if (::send(fd, payload.data(), payload.size(), 0) == static_cast<ssize_t>(payload.size()) && readable(fd, seconds)) {
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) reply.assign(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return reply;
}

bool answersSipOptions(uint16_t port, const std::string& ip) {
    const int fd = connected(SOCK_DGRAM, ip, port);
    if (fd < 0) return false;
    const std::string target = ip + ":" + std::to_string(port);
    // The process id and the local port together keep probes that run at the same time apart in
    // tag, branch and Call-ID.
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(localPort(fd));
    const std::string probe = "OPTIONS sip:" + target + " SIP/2.0\r\n"
                              "Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(localPort(fd)) +
                              ";rport;branch=z9hG4bKready" + tag + "\r\n"
                              "From: <sip:ready@127.0.0.1>;tag=" + tag + "\r\nTo: <sip:" + target + ">\r\n"
                              "Call-ID: ready-probe-" + tag + "\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 5\r\n"
                              "Content-Length: 0\r\n\r\n";
    bool answered = false;
    if (::send(fd, probe.data(), probe.size(), 0) > 0 && readable(fd, 0.2)) {
        char buffer[4096];
        // Any datagram with content counts, whatever its SIP status, since the question is only
        // whether something answers.
        answered = ::recv(fd, buffer, sizeof buffer, 0) > 0;
    }
    ::close(fd);
    return answered;
}

bool answersStun(const std::string& ip, uint16_t port) {
    // A binding request: type 0x0001, no attributes, the magic cookie and a transaction id.
    const std::string request("\x00\x01\x00\x00\x21\x12\xA4\x42probeprobe01", 20);
    // The length 20 is given explicitly to the string above because its zero bytes would otherwise
    // end it: 2 for the type, 2 for the length, 4 for the cookie and 12 for the id. A reply must
    // be at least as long as such a header; its content is not examined.
    return udpExchange(ip, port, request, 0.1).size() >= 20;
}

std::string tcpExchange(uint16_t port, const std::string& request, double seconds, const std::string& until) {
    const int fd = connected(SOCK_STREAM, "127.0.0.1", port);
    if (fd < 0) return {};
    std::string reply;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buffer[4096];
        // The whole reply is searched each time, so a marker split between two reads is still
        // found. With an empty marker reading goes on until the peer closes or the time is up.
        while (until.empty() || reply.find(until) == std::string::npos) {
            // The deadline covers the whole exchange: each wait gets only what is left, so a peer
            // that sends slowly cannot stretch it.
            const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !readable(fd, left)) break;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            reply.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return reply;
}

}  // namespace testsupport
