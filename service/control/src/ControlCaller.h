#pragma once
// Who is at the other end of a loopback connection to the control
// interface. The interface listens on 127.0.0.1, which every local user can
// reach; only the program's own user may drive it. The caller's socket is
// the one whose local end is the connection's remote end and whose remote
// end is ours; its owner is asked of the kernel for exactly those ends
// (sock_diag), or, where that cannot be asked, read from /proc/net/tcp.
// A closed caller's socket still names its owner until it reaches time-wait,
// where the system names none.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lumoro::control {

struct ControlCaller {
    // The owner of the caller's socket; none when it cannot be found (the
    // caller has closed it, or the system does not say).
    std::optional<uid_t> uid;

    // The caller behind the accepted socket `fd`.
    static ControlCaller of(int fd);
    // The owner as /proc/net/tcp's text says, for a connection whose caller's
    // end is `peerAddress`:`peerPort` and ours `localAddress`:`localPort`
    // (IPv4 addresses in network order).
    static ControlCaller fromTable(const std::string& table, uint32_t peerAddress, uint16_t peerPort,
                                   uint32_t localAddress, uint16_t localPort);

    bool isProgramsUser() const;
    // "uid 65534", or "an unknown user".
    std::string description() const;
};

}  // namespace lumoro::control
