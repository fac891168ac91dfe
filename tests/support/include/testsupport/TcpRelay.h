#pragma once
// A TCP relay on 127.0.0.1: every connection made to port() is carried on,
// byte for byte, to a target port (TLS passes through untouched). A test
// can drop every relayed connection (both ends closed, the relay still
// listening) and take the relay down (its port refuses connections) and up
// again on the same port, as a server that goes away and comes back, or
// freeze the connections it carries, or hold back only what the clients of
// the connections open now send (a server busy elsewhere that has not read
// it yet).
// Runs its own thread; stops when it goes.
//
//   testsupport::TcpRelay relay;
//   ASSERT_TRUE(relay.start(kamailio.tlsPort()));
//   ... connect to relay.port() ...
//   relay.dropConnections();

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class TcpRelay {
public:
    TcpRelay() = default;
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    // Listens on a free port and carries connections on to `targetPort`.
    bool start(uint16_t targetPort);
    void stop();
    uint16_t port() const { return port_; }

    // Closes every relayed connection at both ends; new ones are still taken.
    void dropConnections();
    // The relayed connections stay open but carry nothing more, either way
    // (a path that died without a word); new ones are carried as before.
    void freezeConnections();
    // What the clients of the connections open now send waits in their
    // sockets, unread, until `carryWhatClientsSend`; what the server sends is
    // carried on meanwhile, and connections made later are carried as usual.
    void holdWhatClientsSend();
    void carryWhatClientsSend();
    // Drops the connections and stops listening: the port refuses connections.
    void goDown();
    // Listens on the same port again; false when it cannot be had.
    bool comeBack();

    // Connections taken so far, and those relayed now.
    uint64_t accepted() const { return accepted_; }
    size_t open() const;

private:
    struct Pair {
        int client = -1, server = -1;
        bool frozen = false;
        bool clientHeld = false;
    };
    void run();
    bool listenOn(uint16_t port);
    void acceptOne();
    void closeAll();
    // Carries what is waiting on `from` to `to`; false once either end is closed.
    static bool carry(int from, int to);

    int listener_ = -1;
    int reserved_ = -1;  // holds the port while the relay is down
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    uint16_t target_ = 0;
    mutable std::mutex lock_;
    std::vector<Pair> pairs_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> accepted_{0};
    std::thread thread_;
};

}  // namespace testsupport
