#pragma once
// Checks that a peer answers on loopback, used by the launchers to wait
// until their peer is ready.

#include <cstdint>
#include <string>

namespace testsupport {

// Whether a TCP connection to ip:port is accepted.
bool tcpConnects(uint16_t port, const std::string& ip = "127.0.0.1");
// Sends one UDP datagram and answers the reply, empty when none came in time.
std::string udpExchange(const std::string& ip, uint16_t port, const std::string& payload, double seconds = 0.2);
// Whether a SIP OPTIONS sent over UDP gets any reply.
bool answersSipOptions(uint16_t port, const std::string& ip = "127.0.0.1");
// Whether a STUN binding request gets a reply.
bool answersStun(const std::string& ip, uint16_t port);
// The reply to one request written on a new TCP connection, read until the
// peer closes or `seconds` pass (or, with `until`, once that text came).
std::string tcpExchange(uint16_t port, const std::string& request, double seconds = 1.0,
                        const std::string& until = "");

}  // namespace testsupport
