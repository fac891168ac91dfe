/*
 * Relays TCP between clients and a target port on loopback, and lets a test break, freeze or hold
 * the traffic. One thread in run() polls and carries all bytes, while the test's thread changes
 * pairs_ and the sockets under lock_. After such a change a byte is written to the wake pipe, so
 * that a poll already under way ends and its list is built afresh. The port chosen at the first
 * start is kept through goDown() and comeBack().
 */
#include "testsupport/TcpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace testsupport {

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    // Marking it -1 keeps a second call from closing a descriptor number that the system has since
    // given to something else.
    fd = -1;
}

}  // namespace

TcpRelay::~TcpRelay() { stop(); }

bool TcpRelay::listenOn(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Lets comeBack() bind the same port while closed connections still linger on it in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket is published only once it listens. The lock is taken here, so callers must not
    // hold it already.
    std::lock_guard guard(lock_);
    listener_ = fd;
    port_ = ntohs(address.sin_port);
    return true;
}

bool TcpRelay::start(uint16_t targetPort) {
    if (running_) return true;
    target_ = targetPort;
    // Reads must not block, because run() drains the pipe until a read finds nothing.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (!listenOn(0)) return false;
    // Set before the thread starts, or run() could see false and end at once.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void TcpRelay::stop() {
    // The exchange lets just one caller go on, so repeated stops and the destructor do no harm.
    if (!running_.exchange(false)) return;
    (void)::write(wake_[1], "x", 1);
    // Joined before the lock is taken: run() needs the lock to finish its round, so the opposite
    // order could deadlock. The pipe is closed only after the thread has ended.
    if (thread_.joinable()) thread_.join();
    std::lock_guard guard(lock_);
    closeAll();
    closeQuietly(listener_);
    closeQuietly(reserved_);
    closeQuietly(wake_[0]);
    closeQuietly(wake_[1]);
}

void TcpRelay::closeAll() {
    for (Pair& pair : pairs_) {
        closeQuietly(pair.client);
        closeQuietly(pair.server);
    }
    pairs_.clear();
}

void TcpRelay::dropConnections() {
    std::lock_guard guard(lock_);
    closeAll();
    (void)::write(wake_[1], "x", 1);
}

// The sockets stay open but are no longer watched, so both ends see a connection gone silent
// rather than closed. Connections accepted later are not affected.
void TcpRelay::freezeConnections() {
    std::lock_guard guard(lock_);
    for (Pair& pair : pairs_) pair.frozen = true;
    (void)::write(wake_[1], "x", 1);
}

// Stops only the client's direction; what the server sends still gets through. Held bytes wait in
// the socket buffers until carryWhatClientsSend().
void TcpRelay::holdWhatClientsSend() {
    std::lock_guard guard(lock_);
    for (Pair& pair : pairs_) pair.clientHeld = true;
    (void)::write(wake_[1], "x", 1);
}

void TcpRelay::carryWhatClientsSend() {
    std::lock_guard guard(lock_);
    for (Pair& pair : pairs_) pair.clientHeld = false;
    (void)::write(wake_[1], "x", 1);
}

// The port stays bound while down, by a socket that does not listen: it
// refuses connections as a server that went away does, and no other program
// of a busy machine can take the port meanwhile (a connection to it would
// then wait for an answer instead of being refused).
void TcpRelay::goDown() {
    std::lock_guard guard(lock_);
    closeAll();
    // The listener has to give up the port first, or the bind below would fail.
    closeQuietly(listener_);
    reserved_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(reserved_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = loopback(port_);
    if (reserved_ >= 0 && ::bind(reserved_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        closeQuietly(reserved_);
    (void)::write(wake_[1], "x", 1);
}

bool TcpRelay::comeBack() {
    {
        // The inner scope frees the lock before listenOn() takes it.
        std::lock_guard guard(lock_);
        closeQuietly(reserved_);
    }
    if (!listenOn(port_)) return false;
    (void)::write(wake_[1], "x", 1);
    return true;
}

size_t TcpRelay::open() const {
    std::lock_guard guard(lock_);
    return pairs_.size();
}

void TcpRelay::acceptOne() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    // Counts each accepted client, even one closed again because the target could not be reached.
    ++accepted_;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(target_);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        return;
    }
    pairs_.push_back({client, server});
}

bool TcpRelay::carry(int from, int to) {
    char buffer[16384];
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    // send may take only part of the data: if 10000 of 16384 bytes go out, the next round sends
    // the other 6384.
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t wrote = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
        if (wrote <= 0) return false;
        sent += wrote;
    }
    return true;
}

// One poll over the wake pipe, the listener and both ends of every pair;
// the lock is held while the sockets are touched, so a drop from the test
// never races a read.
void TcpRelay::run() {
    while (running_) {
        std::vector<pollfd> watched;
        {
            std::lock_guard guard(lock_);
            watched.push_back({wake_[0], POLLIN, 0});
            // While down, the slot stays with descriptor -1, which poll ignores, so that the pairs
            // always begin at index 2.
            watched.push_back({listener_, short(listener_ >= 0 ? POLLIN : 0), 0});
            for (const Pair& pair : pairs_) {
                if (pair.frozen) continue;  // what arrives stays unread
                watched.push_back({pair.client, short(pair.clientHeld ? 0 : POLLIN), 0});
                watched.push_back({pair.server, POLLIN, 0});
            }
        }
        // The wait happens without the lock, so the test's calls can get in meanwhile.
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) return;
        std::lock_guard guard(lock_);
        if (watched[0].revents) {
            char drained[64];
            while (::read(wake_[0], drained, sizeof drained) > 0) {
            }
            continue;  // the sockets may have changed: poll them afresh
        }
        // The listener may have been closed or replaced between the poll and the lock.
        if (watched[1].revents && listener_ == watched[1].fd) acceptOne();
        for (size_t at = 2; at + 1 < watched.size(); at += 2) {
            // Pairs are looked up by descriptor, not position, since frozen ones are not in the
            // list and others may have been erased since it was built.
            auto pair = std::find_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) { return p.client == watched[at].fd; });
            if (pair == pairs_.end()) continue;
            bool open = true;
            if (watched[at].revents) open = carry(pair->client, pair->server);
            if (open && watched[at + 1].revents) open = carry(pair->server, pair->client);
            if (!open) {
                closeQuietly(pair->client);
                closeQuietly(pair->server);
                pairs_.erase(pair);
            }
        }
    }
}

}  // namespace testsupport
