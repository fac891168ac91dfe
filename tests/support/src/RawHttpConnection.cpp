#include "testsupport/RawHttpConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "SocketAddress.h"

namespace testsupport {

RawHttpConnection::RawHttpConnection(int port) : port_(port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = socketAddress("127.0.0.1", static_cast<uint16_t>(port));
    // A server that never answers fails the exchange instead of hanging the test.
    timeval limit{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawHttpConnection::~RawHttpConnection() {
    if (fd_ >= 0) ::close(fd_);
}

HttpReply RawHttpConnection::get(const std::string& target, const std::optional<std::string>& host) {
    return exchange("GET " + target + " HTTP/1.1\r\nHost: " + host.value_or("127.0.0.1:" + std::to_string(port_)) +
                    "\r\n\r\n");
}

HttpReply RawHttpConnection::exchange(const std::string& request) {
    HttpReply reply;
    if (fd_ < 0) return reply;
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return reply;
    std::string data;
    size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore(data)) return reply;
    }
    reply.headers = data.substr(0, headerEnd);
    if (reply.headers.size() < 12) return reply;
    reply.status = std::atoi(reply.headers.c_str() + 9);  // after "HTTP/1.1 " or "RTSP/1.0 "
    std::string lower = reply.headers;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t length = 0;
    if (auto at = lower.find("content-length:"); at != std::string::npos)
        length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
    std::string rest = data.substr(headerEnd + 4);
    while (rest.size() < length) {
        if (!readMore(rest)) break;
    }
    reply.body = rest.substr(0, length);
    return reply;
}

bool RawHttpConnection::readMore(std::string& into) {
    char buffer[4096];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    into.append(buffer, static_cast<size_t>(got));
    return true;
}

}  // namespace testsupport
