#pragma once
// The IPv4 socket address of ip:port, for the launchers' own sockets.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace testsupport {

inline sockaddr_in socketAddress(const std::string& ip, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    return address;
}

}  // namespace testsupport
