/*
 * Sends GET requests over many loopback connections at once and records status, body and latency
 * for each reply. `runHttpBurst` divides the connections among threads, each with its own `Burst`
 * and epoll loop, so the threads share no mutable connection state and results are merged after
 * the joins. Within a burst, a finished connect sends the first request and each complete reply
 * sends the next, so a connection has at most one request outstanding.
 */
#include "testsupport/HttpBurst.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "SocketAddress.h"
#include "testsupport/RawHttpConnection.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// An `fd` of -1 means not open. `input` holds received bytes that do not yet form a complete
// reply, and `requestStart` belongs to the latest request.
struct ClientConnection {
    int fd = -1;
    bool connected = false;
    int sent = 0;
    int answered = 0;
    Clock::time_point requestStart;
    std::string input;
};

// Good for a single `run`, which moves the result out. `connections_` is never resized, so a
// connection's offset in it serves as its epoll tag.
class Burst {
public:
    // Drives `count` of the burst's connections, numbered from `first`.
    Burst(const HttpBurstOptions& options, int first, int count)
        : options_(options), first_(first), connections_(size_t(count)) {
        // `host` changes only the Host header; the connection still goes to 127.0.0.1.
        const std::string host = options.host.empty() ? "127.0.0.1:" + std::to_string(options.port) : options.host;
        request_ = "GET " + options.target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
        epoll_ = ::epoll_create1(0);
    }
    ~Burst() {
        for (auto& c : connections_) closeConnection(c);
        if (epoll_ >= 0) ::close(epoll_);
    }

    HttpBurstResult run() {
        const auto start = Clock::now();
        for (size_t i = 0; i < connections_.size(); ++i) open(i);
        const auto deadline = start + std::chrono::duration<double>(options_.timeoutSeconds);
        std::vector<epoll_event> events(256);
        while (open_ > 0 && Clock::now() < deadline) {
            // The 50 ms limit lets the loop check the deadline even when no socket has events.
            const int ready = ::epoll_wait(epoll_, events.data(), int(events.size()), 50);
            for (int i = 0; i < ready; ++i) onEvent(connections_[events[size_t(i)].data.u32], events[size_t(i)].events);
        }
        for (auto& c : connections_) closeConnection(c);
        result_.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Counts requests never sent as well: 10 connections with 5 requests each and 47 replies
        // leave 3 unanswered.
        result_.unanswered = int(connections_.size()) * options_.requestsPerConnection - int(result_.replies.size());
        return std::move(result_);
    }

private:
    void open(size_t index) {
        ClientConnection& c = connections_[index];
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (c.fd < 0) return;
        int on = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const sockaddr_in address = socketAddress("127.0.0.1", static_cast<uint16_t>(options_.port));
        if (::connect(c.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
            closeConnection(c);
            return;
        }
        epoll_event event{};
        event.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
        event.data.u32 = static_cast<uint32_t>(index);
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &event);
        ++open_;
    }

    void onEvent(ClientConnection& c, uint32_t events) {
        // An earlier step may have closed this connection already.
        if (c.fd < 0) return;
        if (!c.connected && (events & EPOLLOUT)) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error) return closeConnection(c);
            c.connected = true;
            epoll_event event{};
            // EPOLLOUT is dropped once connected; an idle socket is nearly always writable and
            // would wake the loop constantly.
            event.events = EPOLLIN | EPOLLRDHUP;
            event.data.u32 = static_cast<uint32_t>(&c - connections_.data());
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &event);
            sendRequest(c);
        }
        // Reading comes before the error check, so replies that arrived ahead of a hangup still
        // count.
        if (events & EPOLLIN) readReplies(c);
        if (c.fd >= 0 && (events & (EPOLLERR | EPOLLHUP))) closeConnection(c);
    }

    void sendRequest(ClientConnection& c) {
        c.requestStart = Clock::now();
        // A partial send also closes the connection, since no unsent remainder is kept.
        // MSG_NOSIGNAL turns a SIGPIPE into an error return.
        if (::send(c.fd, request_.data(), request_.size(), MSG_NOSIGNAL) != ssize_t(request_.size()))
            return closeConnection(c);
        ++c.sent;
    }

    void readReplies(ClientConnection& c) {
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                c.input.append(buffer, size_t(got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            // End of stream or a read error: complete replies already buffered are recorded before
            // closing.
            takeReplies(c);
            return closeConnection(c);
        }
        takeReplies(c);
    }

    void takeReplies(ClientConnection& c) {
        HttpBurstReply reply;
        HttpReply parsed;
        // A result of 0 ends the loop and leaves an incomplete reply in `input` for the next read.
        while (size_t used = takeHttpReply(c.input, parsed)) {
            c.input.erase(0, used);
            reply.status = parsed.status;
            reply.body = std::move(parsed.body);
            // Adding `first_` makes the number unique across all threads.
            reply.connection = first_ + int(&c - connections_.data());
            reply.request = c.answered;
            // Measured before `sendRequest` resets the start time for the next request.
            reply.latencyMs = std::chrono::duration<double, std::milli>(Clock::now() - c.requestStart).count();
            result_.replies.push_back(std::move(reply));
            reply = {};
            ++c.answered;
            if (c.answered == options_.requestsPerConnection) return closeConnection(c);
            if (c.fd >= 0) sendRequest(c);
        }
    }

    void closeConnection(ClientConnection& c) {
        // Makes repeated closing harmless, as `run` and the destructor both close every
        // connection.
        if (c.fd < 0) return;
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        c.fd = -1;
        --open_;
    }

    HttpBurstOptions options_;
    int first_;
    std::vector<ClientConnection> connections_;
    std::string request_;
    int epoll_ = -1;
    int open_ = 0;
    HttpBurstResult result_;
};

}  // namespace

double HttpBurstResult::percentileMs(double p) const {
    if (replies.empty()) return 0;
    std::vector<double> latencies;
    latencies.reserve(replies.size());
    for (const auto& reply : replies) latencies.push_back(reply.latencyMs);
    std::sort(latencies.begin(), latencies.end());
    // Nearest rank, with `p` as a fraction: 0.95 of 10 replies gives 9.5, rounded up to rank 10,
    // index 9. The clamp makes `p` = 0 select the smallest latency.
    const size_t rank = size_t(std::ceil(p * double(latencies.size())));
    return latencies[std::clamp<size_t>(rank, 1, latencies.size()) - 1];
}

HttpBurstResult runHttpBurst(const HttpBurstOptions& options) {
    // No more threads than connections; the inner max keeps the clamp's bounds valid with zero
    // connections.
    const int threads = std::clamp(options.clientThreads, 1, std::max(1, options.connections));
    std::vector<HttpBurstResult> parts(static_cast<size_t>(threads));
    std::vector<std::thread> drivers;
    for (int t = 0; t < threads; ++t) {
        // Shares cover every connection without overlap: 10 over 4 threads start at 0, 2, 5 and 7,
        // with counts 2, 3, 2 and 3.
        const int first = options.connections * t / threads;
        const int count = options.connections * (t + 1) / threads - first;
        // Each thread writes only its own element of `parts`, which was sized beforehand and does
        // not move.
        drivers.emplace_back([&options, &parts, t, first, count] { parts[size_t(t)] = Burst(options, first, count).run(); });
    }
    for (auto& driver : drivers) driver.join();
    HttpBurstResult all;
    for (auto& part : parts) {
        all.replies.insert(all.replies.end(), std::make_move_iterator(part.replies.begin()),
                           std::make_move_iterator(part.replies.end()));
        all.unanswered += part.unanswered;
        // The threads overlap in time, so the longest duration counts, not the sum.
        all.seconds = std::max(all.seconds, part.seconds);
    }
    return all;
}

bool raiseOpenFileLimit(size_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    // Only the soft limit is raised, so a hard limit below `wanted` means failure.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace testsupport
