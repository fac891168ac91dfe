#pragma once
// A TCP server on 127.0.0.1 that takes every connection and answers it in a
// way a TLS client must refuse: a handshake offering only TLS 1.0, or a
// plain-text "HTTP/1.1 400 Bad Request" (something else on the TLS port).
// Counts the connections it took, so a test sees the client did reach it.
// Runs its own thread; stops when it goes.
//
//   testsupport::BadTlsServer old(testsupport::BadTlsServer::Answer::Tls10Only);
//   ASSERT_TRUE(old.start());
//   provision the TLS proxy at old.port() ...
//   EXPECT_GE(old.accepted(), 1u);

#include <atomic>
#include <cstdint>
#include <thread>

namespace testsupport {

class BadTlsServer {
public:
    enum class Answer { Tls10Only, PlainHttp };

    explicit BadTlsServer(Answer answer) : answer_(answer) {}
    ~BadTlsServer();
    BadTlsServer(const BadTlsServer&) = delete;
    BadTlsServer& operator=(const BadTlsServer&) = delete;

    bool start();
    void stop();
    uint16_t port() const { return port_; }
    uint64_t accepted() const { return accepted_; }

private:
    void run();
    void answer(int connection);

    Answer answer_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    void* context_ = nullptr;  // the TLS 1.0 server's SSL_CTX
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> accepted_{0};
    std::thread thread_;
};

}  // namespace testsupport
