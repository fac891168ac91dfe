#include "ControlCaller.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lumoro::control {

namespace {

// A socket in time-wait is no longer anyone's: the system shows it as root's.
constexpr unsigned kTimeWait = 6;  // TCP_TIME_WAIT

struct Ends {
    sockaddr_in peer{};
    sockaddr_in local{};
};

std::optional<Ends> endsOf(int fd) {
    Ends ends;
    socklen_t peerLength = sizeof ends.peer;
    socklen_t localLength = sizeof ends.local;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ends.peer), &peerLength) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&ends.local), &localLength) != 0 ||
        ends.peer.sin_family != AF_INET || ends.local.sin_family != AF_INET)
        return std::nullopt;
    return ends;
}

// "0100007F:1F40" as /proc/net/tcp writes an IPv4 end: the address as the
// kernel holds it (network order, printed as a native word) and the port.
std::string tableEnd(uint32_t address, uint16_t port) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", address, port);
    return text;
}

// The caller's socket asked of the kernel by its exact ends (sock_diag, as
// `ss` asks): one answer, read whole, never a table that shifts while
// thousands of connections come and go. None when the kernel does not
// answer (no such socket); `unavailable` when it cannot be asked at all.
std::optional<ControlCaller> askTheKernel(const Ends& ends, bool& unavailable) {
    unavailable = false;
    const int sock = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (sock < 0) {
        unavailable = true;
        return std::nullopt;
    }
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = ends.peer.sin_port;
    message.request.id.idiag_dport = ends.local.sin_port;
    message.request.id.idiag_src[0] = ends.peer.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = ends.local.sin_addr.s_addr;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(sock, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
        unavailable = true;
        ::close(sock);
        return std::nullopt;
    }
    alignas(nlmsghdr) char reply[8192];
    ssize_t length;
    do {
        length = ::recv(sock, reply, sizeof reply, 0);
    } while (length < 0 && errno == EINTR);
    ::close(sock);
    if (length < 0) {
        unavailable = true;
        return std::nullopt;
    }
    for (auto* header = reinterpret_cast<nlmsghdr*>(reply); NLMSG_OK(header, static_cast<unsigned>(length));
         header = NLMSG_NEXT(header, length)) {
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt;  // an error: no such socket
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        if (found->idiag_state == kTimeWait) return std::nullopt;
        return ControlCaller{static_cast<uid_t>(found->idiag_uid)};
    }
    return std::nullopt;
}

}  // namespace

ControlCaller ControlCaller::fromTable(const std::string& table, uint32_t peerAddress, uint16_t peerPort,
                                       uint32_t localAddress, uint16_t localPort) {
    const std::string callerEnd = tableEnd(peerAddress, peerPort);
    const std::string ourEnd = tableEnd(localAddress, localPort);
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
        // sl local rem st tx:rx tr:when retrnsmt uid ...
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned long uid = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
        if (local != callerEnd || remote != ourEnd || std::stoul(state, nullptr, 16) == kTimeWait) continue;
        return ControlCaller{static_cast<uid_t>(uid)};
    }
    return {};
}

ControlCaller ControlCaller::of(int fd) {
    const std::optional<Ends> ends = endsOf(fd);
    if (!ends) return {};
    bool unavailable = false;
    if (std::optional<ControlCaller> asked = askTheKernel(*ends, unavailable)) return *asked;
    if (!unavailable) return {};
    // A system without the socket-diagnostics interface: its table.
    std::ifstream file("/proc/net/tcp");
    if (!file) return {};
    const std::string table((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return fromTable(table, ends->peer.sin_addr.s_addr, ntohs(ends->peer.sin_port), ends->local.sin_addr.s_addr,
                     ntohs(ends->local.sin_port));
}

bool ControlCaller::isProgramsUser() const { return uid && *uid == ::geteuid(); }

std::string ControlCaller::description() const {
    return uid ? "uid " + std::to_string(*uid) : std::string("an unknown user");
}

}  // namespace lumoro::control
