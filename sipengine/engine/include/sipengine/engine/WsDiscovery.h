#pragma once
// WS-Discovery for ONVIF cameras: the two Probe messages (for "tds:Device"
// and "dn:NetworkVideoTransmitter") and the reader of the answers that come
// back to the probe socket (ProbeMatches, or a device's Hello). Datagrams
// are at most 10240 bytes; malformed XML, documents with a DTD and answers
// without a SOAP body are refused with a reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumoro {

inline constexpr size_t kProbeDatagramMax = 10240;
inline constexpr const char* kProbeGroup = "239.255.255.250";
inline constexpr int kProbePort = 3702;

struct ProbeMatch {
    std::string endpointAddress;  // EndpointReference/Address, at most 99 characters
    std::string types;
    std::string xaddrs;
    std::string host;  // from XAddrs: the first URL whose host is an IPv4 address, else the last
    int port = 0;      // 80 when the URL names none
};

// "uuid:" and a fresh UUID.
std::string newProbeMessageId();
std::string buildProbeMessage(const std::string& messageId, const std::string& types);
// The matches of one answer; false with `why` when it cannot be read.
bool parseProbeReply(const uint8_t* data, size_t size, std::vector<ProbeMatch>& matches, std::string& why);
// Host and port of an XAddrs text; false when it names no usable URL.
bool parseServiceAddress(const std::string& xaddrs, std::string& host, int& port);

}  // namespace lumoro
