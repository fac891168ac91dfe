#pragma once
// One plain TCP connection to a loopback server that speaks HTTP/1.1 (or
// RTSP, which has the same shape): requests go byte for byte as given, one
// after another on the same connection (or pipelined), and each reply is read
// up to its Content-Length; bytes read past a reply wait for the next.
//
//   testsupport::RawHttpConnection connection(port);
//   auto reply = connection.get("/agentStatus?");   // reply.status, reply.body

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct HttpReply {
    int status = 0;        // 0 when the exchange failed
    std::string headers{};   // the status line and headers, without the blank line
    std::string body{};
};

// The length of the first whole reply at the start of `data` (0 while it is
// incomplete), filling `reply`; with `withBody` false its Content-Length is
// ignored, as for the reply to a HEAD request.
size_t takeHttpReply(const std::string& data, HttpReply& reply, bool withBody = true);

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

    // "<method> <target> HTTP/1.1" with the Host header of this server (or `host`).
    std::string request(const std::string& target, const std::optional<std::string>& host = std::nullopt,
                        const std::string& method = "GET") const;
    bool send(const std::string& bytes);
    // The next reply on the connection (status 0 when none came whole).
    HttpReply readReply(bool withBody = true);
    // Shuts down the sending side; replies can still be read.
    void shutdownSending();
    void close();
    // True when the server closed the connection with nothing more to read.
    bool closedByServer();

private:
    bool readMore();

    int port_;
    int fd_ = -1;
    std::string pending_;  // bytes read past the last reply
};

}  // namespace testsupport
