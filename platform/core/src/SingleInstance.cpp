/*
 * Lets a newly started copy of the program hand a message to the copy already running, over a Unix
 * socket in a per-user folder. listen binds the socket and starts a thread that serves one client
 * after another; sendToRunning connects, writes, and waits for a short answer. A message has no
 * length field: the sender closing its writing half marks the end. The handler is called on the
 * main queue, not on the serving thread.
 */
#include "platform/core/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/ThreadName.h"

namespace plat {

namespace {

constexpr char kTaken[] = "ok\n";
// How long the running copy waits for a sender to finish its message.
constexpr int kReadTimeoutMs = 2000;

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as "wait for ever".
    return left > 0 ? int(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    while (true) {
        // The time left is worked out anew after each interrupted call, so signals cannot stretch
        // the wait. A hang-up or an error also counts as ready; the send or recv that follows then
        // reports it.
        int rc = ::poll(&p, 1, millisecondsLeft(deadline));
        if (rc > 0) return true;
        if (rc == 0 || errno != EINTR) return false;
    }
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // One byte stays free for the terminating zero: with the 108 bytes of Linux, a path of 107
    // characters fits and one of 108 is refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

int makeSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool writeAll(int fd, const std::string& text, Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < text.size()) {
        if (!waitFor(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
        // process. A partial send is continued from where it stopped.
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// A peer of another user is not heard, whatever the folder's rights say.
bool samePeerUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The kernel supplies these credentials, not the peer. If they cannot be read, the peer is
    // treated as another user.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::geteuid();
}

}  // namespace

struct SingleInstance::Impl {
    int listenFd = -1;
    int wakePipe[2] = {-1, -1};
    std::thread thread;
    std::atomic<bool> listening{false};
    Handler handler;
    std::string path;

    void serve() {
        setCurrentThreadName("lumoro.instance");
        while (true) {
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
            int rc = ::poll(fds, 2, -1);
            if (rc < 0 && errno == EINTR) continue;
            if (rc < 0 || (fds[1].revents & POLLIN)) return;
            if (!(fds[0].revents & POLLIN)) continue;
            // Non-blocking, so that a recv after a spurious wake returns EAGAIN and the deadline
            // is checked again. A failed accept only skips this client.
            int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0) continue;
            receive(client);
            ::close(client);
        }
    }

    void receive(int client) {
        if (!samePeerUser(client)) {
            LUM_LOG_ERROR("a local peer of another user tried to hand over a message; ignored");
            return;
        }
        std::string message;
        bool tooLong = false;
        // One deadline for the whole message, not for each piece, so a sender that trickles bytes
        // cannot hold up the clients behind it for longer.
        const auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
        char buffer[1024];
        while (true) {
            if (!waitFor(client, POLLIN, deadline)) {
                LUM_LOG_ERROR("a handed-over message did not arrive in time; dropped");
                return;
            }
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) return;
            if (n == 0) break;
            // Past the limit the text stops being collected but reading goes on to the end, so the
            // sender can finish writing and still gets its answer.
            if (message.size() + size_t(n) > kMaxMessage) tooLong = true;
            else message.append(buffer, size_t(n));
        }
        // The sender may exit either way: the message was heard.
        writeAll(client, kTaken, Clock::now() + std::chrono::milliseconds(500));
        if (tooLong) {
            LUM_LOG_ERROR("a handed-over message longer than %zu bytes was dropped", kMaxMessage);
            return;
        }
        // Read without a lock: listen sets the handler before it starts this thread, and does not
        // replace it while listening. An empty message is passed on too, and that is what another
        // copy's listen sends as its probe.
        Handler copy = handler;
        dispatchMain([copy, message] {
            if (copy) copy(message);
        });
    }
};

SingleInstance::SingleInstance(std::string name) : impl_(std::make_unique<Impl>()) {
    path_ = runtimeFolder() + "/" + name + ".socket";
    impl_->path = path_;
}

SingleInstance::~SingleInstance() { stop(); }

std::string SingleInstance::runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
    // Without a runtime folder: one of our own, which must be ours and private.
    std::string folder = folders::temporary().string() + "/lumoro-" + std::to_string(::geteuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // These checks decide, not the result of mkdir, which also fails when the folder already
    // exists. lstat does not follow links, so a symbolic link is no directory here. Mode 0700
    // passes the mask; 0750 leaves 050 and is refused.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        LUM_LOG_ERROR("the folder %s is not private to this user; no local socket there", folder.c_str());
        return {};
    }
    return folder;
}

bool SingleInstance::sendToRunning(const std::string& message, double timeoutSeconds) {
    return sendTo(path_, message, timeoutSeconds);
}

bool SingleInstance::sendTo(const std::string& socketPath, const std::string& message, double timeoutSeconds) {
    sockaddr_un address;
    if (!fillAddress(socketPath, address)) return false;
    int fd = makeSocket();
    if (fd < 0) return false;
    // Writing and waiting for the answer share this deadline: of a timeout of 1.0, a write that
    // takes 0.7 seconds leaves 0.3 for the answer.
    const auto deadline = Clock::now() + std::chrono::milliseconds(int64_t(timeoutSeconds * 1000));
    bool taken = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // Once all is written, the sending half is shut down, which the receiver sees as the end
        // of the message. The other half stays open for the answer.
        if (writeAll(fd, message, deadline)) {
            ::shutdown(fd, SHUT_WR);
            std::string reply;
            char buffer[16];
            // The answer is a byte stream and may arrive in pieces, such as "o" and then "k\n".
            while (reply.size() < 3 && waitFor(fd, POLLIN, deadline)) {
                ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (n <= 0) break;
                reply.append(buffer, size_t(n));
            }
            // An over-long message is answered as well, so true means that the other side heard
            // it, not that its handler got it.
            taken = reply.rfind(kTaken, 0) == 0;
        }
    }
    ::close(fd);
    return taken;
}

bool SingleInstance::listen(Handler handler) {
    if (impl_->listening) return true;
    sockaddr_un address;
    // The folder is asked for again because path_ does not show the failure: an empty folder has
    // produced "/" plus the name, which looks like a usable path.
    if (runtimeFolder().empty() || !fillAddress(path_, address)) {
        LUM_LOG_ERROR("no usable path for the local socket %s", path_.c_str());
        return false;
    }
    int fd = makeSocket();
    if (fd < 0) return false;
    bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // EADDRINUSE says only that the socket file exists, not that anyone is listening on it.
    if (!bound && errno != EADDRINUSE) {
        LUM_LOG_ERROR("cannot bind the local socket %s: %s", path_.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    if (!bound) {
        // A copy that still answers keeps its socket; one that is gone left a stale file.
        if (sendToRunning({}, 1.0)) {
            LUM_LOG_ERROR("another copy is listening on %s", path_.c_str());
            ::close(fd);
            return false;
        }
        ::unlink(path_.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            LUM_LOG_ERROR("cannot bind the local socket %s: %s", path_.c_str(), std::strerror(errno));
            ::close(fd);
            return false;
        }
    }
    ::chmod(path_.c_str(), 0600);
    // The mode is narrowed before this call because nobody can connect to the socket until it
    // listens.
    if (::listen(fd, 8) != 0 || ::pipe2(impl_->wakePipe, O_CLOEXEC) != 0) {
        LUM_LOG_ERROR("cannot listen on the local socket %s: %s", path_.c_str(), std::strerror(errno));
        ::close(fd);
        ::unlink(path_.c_str());
        return false;
    }
    // All of this is set before the thread starts, since serve() reads it without a lock.
    impl_->listenFd = fd;
    impl_->handler = std::move(handler);
    impl_->listening = true;
    impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
    return true;
}

void SingleInstance::stop() {
    // Stops only what this object started. A copy whose listen() failed returns here and so leaves
    // the running copy's socket file in place.
    if (!impl_ || !impl_->listening.exchange(false)) return;
    char wake = 1;
    (void)!::write(impl_->wakePipe[1], &wake, 1);
    // The thread looks at the pipe only between clients, so this can wait for the current one: up
    // to 2 seconds of reading and half a second for the answer. The descriptors are closed after
    // that because the thread uses them.
    if (impl_->thread.joinable()) impl_->thread.join();
    ::close(impl_->listenFd);
    ::close(impl_->wakePipe[0]);
    ::close(impl_->wakePipe[1]);
    impl_->listenFd = impl_->wakePipe[0] = impl_->wakePipe[1] = -1;
    ::unlink(path_.c_str());
}

bool SingleInstance::isListening() const { return impl_->listening; }

}  // namespace plat
