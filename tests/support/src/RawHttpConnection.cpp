/*
 * Speaks plain HTTP/1.1 over one blocking loopback TCP connection, so that a test can send exact
 * bytes and inspect the reply. Received bytes gather in pending_, and readReply() cuts one whole
 * reply at a time off its front, calling readMore() while the reply is incomplete. Bytes beyond
 * that reply wait for the next call, which lets several requests share the connection. A failed
 * connect leaves fd_ at -1, and sending and receiving then report failure.
 */
#include "testsupport/RawHttpConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "SocketAddress.h"

namespace testsupport {

// Returns how many bytes the reply took, or 0 while it is still incomplete. Pass withBody as false
// where the headers give a Content-Length but no body follows, as after HEAD.
size_t takeHttpReply(const std::string& data, HttpReply& reply, bool withBody) {
    const size_t headerEnd = data.find("\r\n\r\n");
    // The status digits sit at offsets 9 to 11, so a shorter header block cannot hold them.
    if (headerEnd == std::string::npos || headerEnd < 12) return 0;
    std::string lower = data.substr(0, headerEnd);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t length = 0;
    // The leading line break ties the match to the start of a header line; with it the searched
    // text is 17 characters long, so the number is read from there.
    if (auto at = lower.find("\r\ncontent-length:"); at != std::string::npos && withBody)
        length = std::strtoul(lower.c_str() + at + 17, nullptr, 10);
    if (data.size() < headerEnd + 4 + length) return 0;
    reply.headers = data.substr(0, headerEnd);
    reply.status = std::atoi(reply.headers.c_str() + 9);  // after "HTTP/1.1 " or "RTSP/1.0 "
    reply.body = data.substr(headerEnd + 4, length);
    return headerEnd + 4 + length;
}

RawHttpConnection::RawHttpConnection(int port) : port_(port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = socketAddress("127.0.0.1", static_cast<uint16_t>(port));
    // A server that never answers fails the exchange instead of hanging the test.
    timeval limit{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) close();
}

RawHttpConnection::~RawHttpConnection() { close(); }

HttpReply RawHttpConnection::get(const std::string& target, const std::optional<std::string>& host) {
    return exchange(request(target, host));
}

HttpReply RawHttpConnection::exchange(const std::string& bytes) {
    if (!send(bytes)) return {};
    return readReply();
}

std::string RawHttpConnection::request(const std::string& target, const std::optional<std::string>& host,
                                       const std::string& method) const {
    return method + " " + target + " HTTP/1.1\r\nHost: " + host.value_or("127.0.0.1:" + std::to_string(port_)) +
           "\r\n\r\n";
}

bool RawHttpConnection::send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could end
    // the whole test process.
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

HttpReply RawHttpConnection::readReply(bool withBody) {
    HttpReply reply;
    size_t used = 0;
    while ((used = takeHttpReply(pending_, reply, withBody)) == 0) {
        if (!readMore()) return {};
    }
    pending_.erase(0, used);
    return reply;
}

void RawHttpConnection::shutdownSending() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void RawHttpConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Leftover bytes mean there is still something to read. Otherwise this blocks in recv, and data
// that does arrive is kept for the next readReply().
bool RawHttpConnection::closedByServer() { return pending_.empty() && !readMore(); }

bool RawHttpConnection::readMore() {
    if (fd_ < 0) return false;
    char buffer[4096];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(got));
    return true;
}

}  // namespace testsupport
