#include "ControlSocketStream.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

namespace lumoro::control {

namespace {

constexpr size_t kReadChunk = 16384;
// No client of the interface sends more than a short GET: a head or a body
// longer than these is refused (431, 413) before it is read further. A
// request within both always fits in what is read ahead of it.
constexpr size_t kLongestHead = 16 * 1024;
constexpr size_t kLongestBody = 48 * 1024;
constexpr size_t kMostReadAhead = kLongestHead + kLongestBody;
constexpr std::chrono::milliseconds kDeliveryPollInterval{2};
constexpr size_t kMostDroppedPerCall = 1 << 20;

void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// Finds a header in a lowered request head; `valueStart` is where its value begins.
bool findHeader(const std::string& head, const char* name, size_t& valueStart) {
    const size_t at = head.find(std::string("\r\n") + name + ":");
    if (at == std::string::npos) return false;
    valueStart = at + 3 + std::strlen(name);
    return true;
}

}  // namespace

ControlSocketStream::ControlSocketStream(int fd, std::chrono::milliseconds readTimeout,
                                         std::chrono::milliseconds writeTimeout)
    : fd_(fd), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

bool ControlSocketStream::pollFor(short events, std::chrono::milliseconds limit) const {
    pollfd entry{fd_, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool ControlSocketStream::is_readable() const { return hasBufferedInput() || pollFor(POLLIN, readTimeout_); }

// The client's sending side may be shut: only a failed or reset connection
// refuses the reply.
bool ControlSocketStream::is_writable() const {
    if (sendFailed_) return false;
    pollfd entry{fd_, POLLOUT, 0};
    if (::poll(&entry, 1, 0) < 0) return false;
    return (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

bool ControlSocketStream::receiveOnce() {
    if (inputEnded_) return false;
    // Consumed bytes go once they are at least half of the buffer.
    if (inputStart_ > 0 && inputStart_ * 2 >= input_.size()) {
        input_.erase(0, inputStart_);
        inputStart_ = 0;
    }
    char chunk[kReadChunk];
    ssize_t got;
    do {
        got = ::recv(fd_, chunk, sizeof chunk, 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        input_.append(chunk, static_cast<size_t>(got));
        return true;
    }
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) inputEnded_ = true;
    return false;
}

void ControlSocketStream::receiveAvailable() {
    // A read that leaves room in its chunk has taken all there was; no more
    // than kMostReadAhead is read ahead of what the requests took.
    size_t before;
    do {
        before = input_.size() - inputStart_;
    } while (before < kMostReadAhead && receiveOnce() && input_.size() - inputStart_ - before == kReadChunk);
}

ControlSocketStream::BufferedHead ControlSocketStream::bufferedHead() const {
    BufferedHead buffered;
    const size_t headEnd = input_.find("\r\n\r\n", inputStart_);
    if (headEnd == std::string::npos) {
        buffered.tooLong = input_.size() - inputStart_ > kLongestHead;
        return buffered;
    }
    buffered.whole = true;
    buffered.end = headEnd + 4;
    buffered.tooLong = headEnd + 2 - inputStart_ > kLongestHead;
    std::string head = input_.substr(inputStart_, headEnd + 2 - inputStart_);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t value = 0;
    buffered.chunked = findHeader(head, "transfer-encoding", value);
    buffered.readByWorker = findHeader(head, "expect", value);
    if (findHeader(head, "content-length", value)) buffered.bodyLength = std::strtoull(head.c_str() + value, nullptr, 10);
    return buffered;
}

bool ControlSocketStream::requestReady() const {
    if (inputEnded_) return true;
    const BufferedHead head = bufferedHead();
    if (head.tooLong) return true;
    if (!head.whole) return false;
    // A body the client sends only after "100 Continue" is read by the
    // worker itself; one too long, or of no length told, is refused unread.
    if (head.readByWorker || head.chunked || head.bodyLength > kLongestBody) return true;
    return input_.size() - head.end >= head.bodyLength;
}

int ControlSocketStream::refusalOfBufferedRequest() const {
    const BufferedHead head = bufferedHead();
    if (head.tooLong) return 431;
    if (head.whole && head.chunked) return 411;
    if (head.whole && head.bodyLength > kLongestBody) return 413;
    return 0;
}

size_t ControlSocketStream::longestBody() { return kLongestBody; }

std::string ControlSocketStream::bufferedRequestTarget() const {
    const size_t lineEnd = input_.find("\r\n", inputStart_);
    const size_t start = input_.find(' ', inputStart_);
    if (start == std::string::npos || start > lineEnd) return {};
    const size_t end = input_.find(' ', start + 1);
    return input_.substr(start + 1, std::min(end, lineEnd) - start - 1);
}

ssize_t ControlSocketStream::read(char* ptr, size_t size) {
    while (!hasBufferedInput()) {
        if (inputEnded_) return 0;
        if (!pollFor(POLLIN, readTimeout_)) return -1;
        receiveOnce();
    }
    const size_t count = std::min(size, input_.size() - inputStart_);
    std::memcpy(ptr, input_.data() + inputStart_, count);
    inputStart_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t ControlSocketStream::write(const char* ptr, size_t size) {
    if (sendFailed_) return -1;
    output_.append(ptr, size);
    return static_cast<ssize_t>(size);
}

bool ControlSocketStream::flush() {
    size_t sent = 0;
    while (sent < output_.size() && !sendFailed_) {
        ssize_t wrote = ::send(fd_, output_.data() + sent, output_.size() - sent, MSG_NOSIGNAL);
        if (wrote > 0) sent += static_cast<size_t>(wrote);
        else if (wrote < 0 && errno == EINTR) continue;
        else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && pollFor(POLLOUT, writeTimeout_)) continue;
        else sendFailed_ = true;
    }
    output_.clear();
    return !sendFailed_;
}

void ControlSocketStream::endOutput() {
    if (outputEnded_) return;
    outputEnded_ = true;
    ::shutdown(fd_, SHUT_WR);
}

bool ControlSocketStream::discardInput() {
    std::string().swap(input_);  // its room too: a closing connection may linger
    inputStart_ = 0;
    // Bounded per call, so a client that keeps sending holds up no loop.
    char chunk[kReadChunk];
    for (size_t dropped = 0; !inputEnded_ && dropped < kMostDroppedPerCall;) {
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got > 0) {
            dropped += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) inputEnded_ = true;
        break;
    }
    return inputEnded_;
}

ControlSocketStream::Delivery ControlSocketStream::delivery() const {
    if (sendFailed_) return Delivery::Lost;
    // Bytes sent but not yet acknowledged by the peer's TCP.
    int unacknowledged = 0;
    if (::ioctl(fd_, SIOCOUTQ, &unacknowledged) != 0) return Delivery::Lost;
    // After endOutput the count includes our FIN's sequence number, which is
    // no reply byte: a peer that closed at once may not have acknowledged it yet.
    if (outputEnded_) unacknowledged = std::max(0, unacknowledged - 1);
    if (unacknowledged == 0) return Delivery::Delivered;
    pollfd entry{fd_, 0, 0};
    if (::poll(&entry, 1, 0) < 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL))) return Delivery::Lost;
    return Delivery::Pending;
}

ControlSocketStream::Delivery ControlSocketStream::waitForDelivery(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Delivery state = delivery();
    while (state == Delivery::Pending && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kDeliveryPollInterval);
        state = delivery();
    }
    return state == Delivery::Pending ? Delivery::Lost : state;
}

// Asked for every request; the addresses of a connection do not change.
void ControlSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    cachedAddress(::getpeername, remoteIp_, remotePort_);
    ip = remoteIp_;
    port = remotePort_;
}

void ControlSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    cachedAddress(::getsockname, localIp_, localPort_);
    ip = localIp_;
    port = localPort_;
}

void ControlSocketStream::cachedAddress(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    if (port >= 0) return;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (query(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) addressOf(address, ip, port);
}

}  // namespace lumoro::control
