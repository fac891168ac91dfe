#pragma once
// A bound UDP socket (IPv4) with the few operations the media path needs.

#include <cstdint>
#include <string>
#include <vector>

#include <netinet/in.h>

namespace lumoro::media {

struct NetAddress {
    std::string host;
    uint16_t port = 0;
    bool valid() const { return !host.empty() && port != 0; }
    bool operator==(const NetAddress&) const = default;
    std::string text() const { return host + ":" + std::to_string(port); }
    sockaddr_in sockaddr() const;
    static NetAddress from(const sockaddr_in& addr);
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Port 0 picks a free one.
    bool bind(const std::string& host, uint16_t port, std::string& error);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    NetAddress localAddress() const { return local_; }
    int fd() const { return fd_; }
    bool sendTo(const NetAddress& to, const uint8_t* data, size_t size);
    // Waits up to `timeoutMs`; answers the bytes read (0 on time-out, -1 on error).
    int receive(uint8_t* buffer, size_t size, NetAddress& from, int timeoutMs);

private:
    int fd_ = -1;
    NetAddress local_;
};

}  // namespace lumoro::media
