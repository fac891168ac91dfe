#include "sipengine/media/UdpSocket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumoro::media {

sockaddr_in NetAddress::sockaddr() const
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
    return addr;
}

NetAddress NetAddress::from(const sockaddr_in& addr)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return {text, ntohs(addr.sin_port)};
}

UdpSocket::~UdpSocket()
{
    close();
}

bool UdpSocket::bind(const std::string& host, uint16_t port, std::string& error)
{
    close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        error = "not an IPv4 address: " + host;
        return false;
    }
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    if (::bind(fd_, reinterpret_cast<const ::sockaddr*>(&addr), sizeof addr) != 0) {
        error = "bind " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        close();
        return false;
    }
    socklen_t length = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<::sockaddr*>(&addr), &length);
    local_ = NetAddress::from(addr);
    return true;
}

void UdpSocket::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool UdpSocket::sendTo(const NetAddress& to, const uint8_t* data, size_t size)
{
    if (fd_ < 0 || !to.valid()) return false;
    const sockaddr_in addr = to.sockaddr();
    return ::sendto(fd_, data, size, 0, reinterpret_cast<const ::sockaddr*>(&addr), sizeof addr) == static_cast<ssize_t>(size);
}

int UdpSocket::receive(uint8_t* buffer, size_t size, NetAddress& from, int timeoutMs)
{
    if (fd_ < 0) return -1;
    pollfd pfd{fd_, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, timeoutMs);
    if (ready <= 0) return ready < 0 && errno != EINTR ? -1 : 0;
    sockaddr_in addr{};
    socklen_t length = sizeof addr;
    const ssize_t got = ::recvfrom(fd_, buffer, size, 0, reinterpret_cast<::sockaddr*>(&addr), &length);
    if (got < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
    from = NetAddress::from(addr);
    return static_cast<int>(got);
}

}  // namespace lumoro::media
