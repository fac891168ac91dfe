#pragma once
// One plain TCP connection to a loopback server that speaks HTTP/1.1 (or
// RTSP, which has the same shape): requests go byte for byte as given, one
// after another on the same connection, and each reply is read up to its
// Content-Length.
//
//   testsupport::RawHttpConnection connection(port);
//   auto reply = connection.get("/agentStatus?");   // reply.status, reply.body

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct HttpReply {
    int status = 0;        // 0 when the exchange failed
    std::string headers{};   // the status line and headers, without the blank line
    std::string body{};
};

class RawHttpConnection {
public:
    explicit RawHttpConnection(int port);
    ~RawHttpConnection();
    RawHttpConnection(const RawHttpConnection&) = delete;
    RawHttpConnection& operator=(const RawHttpConnection&) = delete;

    bool connected() const { return fd_ >= 0; }

    // A GET of `target` exactly as given, with Host "127.0.0.1:<port>" unless `host` says otherwise.
    HttpReply get(const std::string& target, const std::optional<std::string>& host = std::nullopt);
    // Sends `request` as it is and reads one reply.
    HttpReply exchange(const std::string& request);

private:
    bool readMore(std::string& into);

    int port_;
    int fd_ = -1;
};

}  // namespace testsupport
