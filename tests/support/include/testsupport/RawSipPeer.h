#pragma once
// A SIP peer on a plain UDP socket of 127.0.0.1 that sends messages exactly as
// a test writes them and keeps every datagram it receives, byte for byte: a
// capturing outbound proxy, or a sender of malformed requests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RawSipPeer {
public:
    // Binds a free port; the receive buffer is as large as the kernel allows
    // up to 4 MB, so a burst of answers is kept.
    RawSipPeer();
    ~RawSipPeer();
    RawSipPeer(const RawSipPeer&) = delete;
    RawSipPeer& operator=(const RawSipPeer&) = delete;

    uint16_t port() const { return port_; }
    bool sendTo(uint16_t port, const std::string& message);

    // Waits up to `seconds` for a received message `match` accepts that no
    // earlier wait answered; answers it, or empty text.
    std::string waitFor(const std::function<bool(const std::string&)>& match, double seconds = 5);
    // Reads whatever arrives within `seconds`.
    void collect(double seconds);
    // Every message received so far, oldest first.
    const std::vector<std::string>& received() const { return received_; }

private:
    bool receiveOne(int timeoutMs);

    int fd_ = -1;
    uint16_t port_ = 0;
    std::vector<std::string> received_;
    std::vector<bool> answered_;  // by waitFor
};

// Reading SIP text.
// The status code of a response; 0 for a request.
int sipStatus(const std::string& message);
// The request method ("INVITE"), or empty for a response.
std::string sipMethod(const std::string& message);
// The value of the first header named `name` (any case), or empty.
std::string sipHeader(const std::string& message, const std::string& name);
// All header lines named `name`, as "Name: value".
std::vector<std::string> sipHeaderLines(const std::string& message, const std::string& name);
// The body after the blank line.
std::string sipBody(const std::string& message);
// A response to `request` with its Via, From, To (tagged), Call-ID and CSeq,
// then `extraHeaders` (each ending in CRLF) and `body`.
std::string sipResponse(const std::string& request, int code, const std::string& reason,
                        const std::string& extraHeaders = {}, const std::string& body = {});

}  // namespace testsupport
