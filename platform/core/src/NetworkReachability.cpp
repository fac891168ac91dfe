/*
 * Derives the kind of connection from the kernel's route tables and reports changes to a handler
 * on the main queue. A listener thread blocks on a netlink socket and turns what arrives into
 * notes; the messages are not parsed, they only signal that something changed. A settler thread
 * waits for the notes to pause, then reads the tables afresh and dispatches the status. The
 * listener is stopped through a pipe, the settler through a flag and its condition variable.
 */
#include "platform/core/NetworkReachability.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <vector>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/ThreadName.h"

namespace plat {

namespace {

// A file that cannot be opened gives an empty string, which statusFromRoutes relies on to tell an
// unreadable table from one without default routes.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string firstLine(const std::string& path) {
    std::string line;
    std::ifstream in(path);
    std::getline(in, line);
    return line;
}

bool interfaceIsUp(const std::string& name) {
    const std::string state = firstLine("/sys/class/net/" + name + "/operstate");
    // "unknown" is what tunnels and some drivers report while they carry traffic.
    return state == "up" || state == "unknown";
}

bool interfaceIsCellular(const std::string& name) {
    // A prefix test, so "ppp0" matches. An interface with another name is still recognised by the
    // device type in its uevent file.
    for (const char* prefix : {"wwan", "ppp", "rmnet"})
        if (name.rfind(prefix, 0) == 0) return true;
    const std::string uevent = readFile("/sys/class/net/" + name + "/uevent");
    return uevent.find("DEVTYPE=wwan") != std::string::npos;
}

// Interfaces of default routes in /proc/net/route: destination and mask 0.
std::vector<std::string> ipv4DefaultInterfaces(const std::string& table) {
    std::vector<std::string> names;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refCount, use, metric, mask;
        // Rows with fewer than eight columns are skipped. The flags are hexadecimal and bit 0x1
        // marks a route that is up: "eth0 00000000 0101A8C0 0003 0 0 100 00000000" adds eth0,
        // while a row with destination 0001A8C0 adds nothing.
        if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
        const unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
        if (destination == "00000000" && mask == "00000000" && (flagBits & 0x1)) names.push_back(name);
    }
    return names;
}

// Interfaces of default routes in /proc/net/ipv6_route: ::/0, not the
// unreachable routes of the loopback.
std::vector<std::string> ipv6DefaultInterfaces(const std::string& table) {
    std::vector<std::string> names;
    std::istringstream lines(table);
    std::string line;
    // Unlike the IPv4 table this one has no header, so the first line is already a route.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, name;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >>
              flags >> name))
            continue;
        const unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
        const bool rejected = flagBits & 0x0200;  // RTF_REJECT
        // The kernel writes the address as 32 hex digits without colons and the prefix length as
        // two, so ::/0 is 32 zeros and "00".
        if (destination == std::string(32, '0') && prefix == "00" && !rejected && name != "lo") names.push_back(name);
    }
    return names;
}

}  // namespace

struct NetworkReachability::Impl {
    int socket = -1;
    int wakePipe[2] = {-1, -1};
    std::thread thread;
    std::atomic<bool> monitoring{false};

    std::mutex mutex;
    Handler handler;

    // Noted changes are settled on one thread: a burst becomes one report.
    std::mutex settleMutex;
    std::condition_variable settled;
    bool pending = false;
    bool settlerStop = false;
    std::thread settler;

    void startSettler() {
        // Both startMonitoring and noteChange call this, so a noted change is reported even when
        // nothing is monitored. The thread then outlives stopMonitoring and is joined only by
        // stopSettler.
        if (settler.joinable()) return;
        settler = std::thread([this] {
            setCurrentThreadName("lumoro.reach.settle");
            std::unique_lock lock(settleMutex);
            while (true) {
                settled.wait(lock, [this] { return pending || settlerStop; });
                if (settlerStop) return;
                // Wait until the burst is over.
                while (pending) {
                    pending = false;
                    // The wait ends early only for a stop, not for a new note. A note that arrives
                    // meanwhile sets pending again and costs another full window: with notes at 0
                    // and 0.4 windows, the first window ends at 1, the second at 2, and one report
                    // follows.
                    settled.wait_for(lock, std::chrono::milliseconds(kSettleMs), [this] { return settlerStop; });
                    if (settlerStop) return;
                }
                // Reading the tables without the lock keeps note() from blocking the listener. A
                // note made during the report leaves pending set, so the next wait returns at
                // once.
                lock.unlock();
                report();
                lock.lock();
            }
        });
    }

    void note() {
        {
            std::lock_guard lock(settleMutex);
            pending = true;
        }
        settled.notify_all();
    }

    void report() {
        Handler copy;
        {
            std::lock_guard lock(mutex);
            // Copied so that neither the file reads nor the handler run under the mutex. A report
            // already queued still goes to the handler that was set when it was made.
            copy = handler;
        }
        const ReachabilityStatus status = NetworkReachability::statusFromRoutes(
            readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"), interfaceIsUp, interfaceIsCellular);
        // Handlers touch the application's state: they run on the main queue.
        dispatchMain([copy, status] {
            if (copy) copy(status);
        });
    }

    void listen() {
        setCurrentThreadName("lumoro.reach");
        char buffer[8192];
        while (true) {
            pollfd fds[2] = {{socket, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
            int rc = ::poll(fds, 2, -1);
            if (rc < 0 && errno == EINTR) continue;
            // The pipe is checked before the socket, so a stop wins over messages still waiting to
            // be read.
            if (rc < 0 || (fds[1].revents & POLLIN)) return;
            ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // ENOBUFS: messages were lost, which is a change all the same.
            if (n < 0 && errno != ENOBUFS) return;
            if (n != 0) note();
        }
    }

    void stopSettler() {
        {
            std::lock_guard lock(settleMutex);
            settlerStop = true;
        }
        settled.notify_all();
        if (settler.joinable()) settler.join();
        // With the thread joined, the flags are cleared so that startSettler could start a new
        // one; a stop flag left set would end it immediately.
        std::lock_guard lock(settleMutex);
        settlerStop = false;
        pending = false;
    }
};

NetworkReachability& NetworkReachability::shared() {
    // Not deleted, so the destructor, which joins the threads, does not run for this instance at
    // exit.
    static NetworkReachability* monitor = new NetworkReachability;
    return *monitor;
}

NetworkReachability::NetworkReachability() : impl_(std::make_unique<Impl>()) {}

NetworkReachability::~NetworkReachability() {
    // The listener has to end first: it calls note() on the state the settler uses.
    stopMonitoring();
    impl_->stopSettler();
}

void NetworkReachability::setChangeHandler(Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->handler = std::move(handler);
}

bool NetworkReachability::startMonitoring() {
    if (impl_->monitoring) return true;
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        LUM_LOG_ERROR("cannot open the routing socket: %s", std::strerror(errno));
        return false;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Links, addresses and routes of both IP families: each can change which default route is
    // usable.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::pipe2(impl_->wakePipe, O_CLOEXEC) != 0) {
        LUM_LOG_ERROR("cannot listen for routing changes: %s", std::strerror(errno));
        ::close(fd);
        return false;
    }
    // The socket and the pipe must be in place before the thread starts, since listen() reads them
    // without a lock.
    impl_->socket = fd;
    impl_->monitoring = true;
    impl_->startSettler();
    impl_->thread = std::thread([impl = impl_.get()] { impl->listen(); });
    return true;
}

void NetworkReachability::stopMonitoring() {
    // The exchange lets only one caller do the teardown; a repeated stop returns here and does not
    // close the descriptors twice.
    if (!impl_->monitoring.exchange(false)) return;
    char wake = 1;
    (void)!::write(impl_->wakePipe[1], &wake, 1);
    // Joined before the descriptors are closed, because the listener polls them. A number closed
    // early could be reused for something else while it is still being polled.
    if (impl_->thread.joinable()) impl_->thread.join();
    ::close(impl_->socket);
    ::close(impl_->wakePipe[0]);
    ::close(impl_->wakePipe[1]);
    impl_->socket = impl_->wakePipe[0] = impl_->wakePipe[1] = -1;
}

bool NetworkReachability::isMonitoring() const { return impl_->monitoring; }

void NetworkReachability::noteChange() {
    impl_->startSettler();
    impl_->note();
}

ReachabilityStatus NetworkReachability::currentStatus() const {
    return statusFromRoutes(readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"), interfaceIsUp,
                            interfaceIsCellular);
}


ReachabilityStatus NetworkReachability::statusFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                                         const std::function<bool(const std::string&)>& isUp,
                                                         const std::function<bool(const std::string&)>& isCellular) {
    // A readable IPv4 table has at least its header line, so both texts being empty means that
    // nothing could be read, not that there is no route.
    if (ipv4Routes.empty() && ipv6Routes.empty()) return ReachabilityStatus::NotDetermined;
    auto names = ipv4DefaultInterfaces(ipv4Routes);
    for (auto& name : ipv6DefaultInterfaces(ipv6Routes)) names.push_back(std::move(name));
    bool cellular = false;
    for (const auto& name : names) {
        if (!isUp(name)) continue;
        // The first interface that is up and not cellular decides, wired ones included. With wwan0
        // and eth0 both up, wwan0 only sets the flag and eth0 then returns ViaWiFi; with wwan0
        // alone the result is ViaMobile.
        if (!isCellular(name)) return ReachabilityStatus::ViaWiFi;
        cellular = true;
    }
    return cellular ? ReachabilityStatus::ViaMobile : ReachabilityStatus::NotReachable;
}

}  // namespace plat
