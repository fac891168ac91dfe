#pragma once
// Ports on loopback that are free at the moment of asking. A peer binds them
// only when it starts, so another program may take one in between: launchers
// pick fresh ports and try again (launchWithFreshPorts).

#include <cstdint>
#include <functional>
#include <string>

namespace testsupport {

// A UDP port free on `ip` (0 when none could be found).
uint16_t freeUdpPort(const std::string& ip = "127.0.0.1");
// A TCP port free on `ip`.
uint16_t freeTcpPort(const std::string& ip = "127.0.0.1");
// A port free for both UDP and TCP on 127.0.0.1.
uint16_t freePort();
// An even UDP port free on 127.0.0.1 with the odd one above it also free (RTP and RTCP).
uint16_t freeUdpPortPair();
// An even UDP port free on 127.0.0.1 with the `count - 1` above it also free
// (SIPp's media port: audio RTP and RTCP, then video RTP and RTCP).
uint16_t freeUdpPortRun(int count);
// Whether nothing holds that UDP port on `ip`.
bool udpPortFree(const std::string& ip, uint16_t port);
// Whether nothing listens on (or holds) that TCP port on `ip`.
bool tcpPortFree(const std::string& ip, uint16_t port);

// Waits until some process has bound the UDP port on 127.0.0.1.
bool waitUntilUdpPortTaken(uint16_t port, double seconds);

// Runs `launchOnce` (which picks its own fresh ports each time) until it
// succeeds, at most `attempts` times; a failed launch is reported on stderr.
bool launchWithFreshPorts(const std::string& peer, const std::function<bool()>& launchOnce, int attempts = 5);

}  // namespace testsupport
