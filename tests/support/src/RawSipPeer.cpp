/*
 * Plays one end of a SIP exchange over a loopback UDP socket and offers helpers that read and
 * build SIP messages as plain text. receiveOne() stores each datagram in received_ with a matching
 * flag in answered_, and waitFor() hands out the first unflagged message that fits. Messages that
 * fit nothing yet stay stored, so the order of waiting need not be the order of arrival.
 * sipResponse() builds an answer from the headers of a received request, ready for sendTo().
 */
#include "testsupport/RawSipPeer.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "SocketAddress.h"

namespace testsupport {

namespace {

constexpr int kReceiveBuffer = 4 * 1024 * 1024;

// Gives the start line and header lines without their line ends. If the blank line is absent, the
// search yields npos and substr takes the whole message.
std::vector<std::string> lines(const std::string& message) {
    std::vector<std::string> all;
    const size_t end = message.find("\r\n\r\n");
    std::istringstream head(message.substr(0, end));
    for (std::string line; std::getline(head, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        all.push_back(line);
    }
    return all;
}

bool isHeader(const std::string& line, const std::string& name) {
    // The size check comes first so that the index stays inside the line. The colon must follow
    // the name at once: "To" matches "to: x" but not "Topic: x".
    return line.size() > name.size() && line[name.size()] == ':' &&
           strncasecmp(line.c_str(), name.c_str(), name.size()) == 0;
}

}  // namespace

RawSipPeer::RawSipPeer() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into port_.
    sockaddr_in address = socketAddress("127.0.0.1", 0);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

RawSipPeer::~RawSipPeer() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawSipPeer::sendTo(uint16_t port, const std::string& message) {
    const sockaddr_in to = socketAddress("127.0.0.1", port);
    return ::sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(message.size());
}

bool RawSipPeer::receiveOne(int timeoutMs) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMs) <= 0) return false;
    // A UDP payload over IPv4 is always smaller than this buffer, so recv cannot cut a datagram
    // short.
    std::string datagram(65536, '\0');
    const ssize_t got = ::recv(fd_, datagram.data(), datagram.size(), 0);
    if (got <= 0) return false;
    datagram.resize(static_cast<size_t>(got));
    received_.push_back(std::move(datagram));
    // Both vectors grow together, because waitFor() uses one index for the two of them.
    answered_.push_back(false);
    return true;
}

// Searches what is already stored before it waits on the socket. A returned message is flagged, so
// a later call with the same matcher finds the next one; an empty string means that time ran out.
std::string RawSipPeer::waitFor(const std::function<bool(const std::string&)>& match, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t searched = 0;
    for (;;) {
        for (; searched < received_.size(); ++searched) {
            if (answered_[searched] || !match(received_[searched])) continue;
            answered_[searched] = true;
            return received_[searched];
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remaining time is cut to whole milliseconds, so 0.4 ms left counts as 0. The loop
        // then goes round without polling until the deadline has really passed.
        if (left.count() <= 0 || !receiveOne(static_cast<int>(left.count()))) {
            if (std::chrono::steady_clock::now() >= deadline) return {};
        }
    }
}

// Listens for the whole period even when messages arrive early, and leaves them unflagged for
// later waitFor() calls.
void RawSipPeer::collect(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        receiveOne(static_cast<int>(left.count()));
    }
}

int sipStatus(const std::string& message) {
    if (message.rfind("SIP/2.0 ", 0) != 0) return 0;
    // The prefix is 8 characters long and atoi stops at the next space, so "SIP/2.0 180 Ringing"
    // gives 180.
    return std::atoi(message.c_str() + 8);
}

std::string sipMethod(const std::string& message) {
    if (message.rfind("SIP/2.0 ", 0) == 0) return {};
    return message.substr(0, message.find(' '));
}

std::string sipHeader(const std::string& message, const std::string& name) {
    for (const auto& line : lines(message)) {
        if (!isHeader(line, name)) continue;
        const size_t value = line.find_first_not_of(' ', name.size() + 1);
        // Only the first header of that name counts, and one with nothing but spaces after its
        // colon gives an empty string.
        return value == std::string::npos ? std::string() : line.substr(value);
    }
    return {};
}

std::vector<std::string> sipHeaderLines(const std::string& message, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& line : lines(message)) {
        if (isHeader(line, name)) found.push_back(line);
    }
    return found;
}

std::string sipBody(const std::string& message) {
    const size_t end = message.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : message.substr(end + 4);
}

// extraHeaders goes in just before Content-Length as it stands, so each header in it must end with
// its own CRLF.
std::string sipResponse(const std::string& request, int code, const std::string& reason,
                        const std::string& extraHeaders, const std::string& body) {
    std::string response = "SIP/2.0 " + std::to_string(code) + " " + reason + "\r\n";
    // Every Via is repeated in its order, since a SIP sender matches a response to its request by
    // the topmost one.
    for (const auto& via : sipHeaderLines(request, "Via")) response += via + "\r\n";
    std::string to = sipHeader(request, "To");
    // A tag already in To belongs to an existing dialog and is kept; otherwise a fixed one is
    // added.
    if (to.find(";tag=") == std::string::npos) to += ";tag=raw-peer";
    response += "From: " + sipHeader(request, "From") + "\r\nTo: " + to + "\r\nCall-ID: " +
                sipHeader(request, "Call-ID") + "\r\nCSeq: " + sipHeader(request, "CSeq") + "\r\n" + extraHeaders +
                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return response;
}

}  // namespace testsupport
