#pragma once
// The open connections of the control interface and the threads that serve
// them. A few event loops (epoll) share the connections out; each loop
// gathers arriving bytes and, once a connection's buffer holds a whole
// request, answers it at once on the loop itself. A request that may wait
// (for the main thread, or for a fixed delay) is handed with its connection
// to a helper thread, so that it holds up no other connection; the
// connection comes back to its loop afterwards. A connection is thus served
// by one thread at a time, its requests in order, and an idle or slow client
// holds no thread.
//
// A connection that ends (its request budget spent, the client's input
// ended, a request refused) ends its output after the last reply and lingers
// (without a thread) until the client's input ended and the replies were
// acknowledged, or for at most two seconds; input arriving meanwhile is
// dropped, so the close resets nothing.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ControlCaller.h"
#include "ControlSocketStream.h"
#include "service/control/LumoroConnection.h"

namespace lumoro::control {

struct PooledConnection {
    PooledConnection(int socket, std::shared_ptr<LumoroConnection> connectionHandler, size_t requestBudget,
                     std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout)
        : fd(socket), stream(socket, readTimeout, writeTimeout), handler(std::move(connectionHandler)),
          requestsLeft(requestBudget) {}

    // Tells the handler what became of the replies sent so far. `limit`: how
    // long to wait for the acknowledgement (0: as things stand); pending
    // ones stay pending unless `closing`, then they count as lost.
    void settleReplies(std::chrono::milliseconds limit, bool closing);
    // When the connection times out unless something arrives first.
    std::chrono::steady_clock::time_point timeoutAt(std::chrono::milliseconds idleTimeout,
                                                    std::chrono::milliseconds readTimeout) const;

    int fd;
    ControlSocketStream stream;
    std::shared_ptr<LumoroConnection> handler;
    size_t requestsLeft;
    size_t loop = 0;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    bool withHelper = false;  // a helper thread has it (pool lock)
    std::optional<ControlCaller> caller;  // found at its first request
};

class ControlConnectionPool {
public:
    struct Settings {
        std::chrono::milliseconds idleTimeout{5000};
        std::chrono::milliseconds readTimeout{5000};
        std::chrono::milliseconds writeTimeout{5000};
        size_t requestsPerConnection = 1;
    };
    struct Handlers {
        // Answers the next buffered request; false when the connection is to be closed.
        std::function<bool(PooledConnection&)> serveOne;
        // Whether the next buffered request may wait, and so needs a helper.
        std::function<bool(const PooledConnection&)> mayWait;
    };

    explicit ControlConnectionPool(Handlers handlers);
    ~ControlConnectionPool();
    ControlConnectionPool(const ControlConnectionPool&) = delete;
    ControlConnectionPool& operator=(const ControlConnectionPool&) = delete;

    // Takes over an accepted socket (closes it in the end).
    void add(int fd, std::shared_ptr<LumoroConnection> handler, const Settings& settings);
    // Lets running requests finish, closes every connection, ends the threads.
    void stop();

private:
    struct Loop {
        int epoll = -1;
        int wake = -1;  // eventfd that ends the loop's wait
        std::thread thread;
        struct Lingering {
            PooledConnection* connection;
            std::chrono::steady_clock::time_point until;
        };
        std::vector<Lingering> lingering;  // the loop's own
    };
    struct Helper {
        std::thread thread;
        bool done = false;
    };

    void start();
    void run(Loop& loop, size_t index);
    bool stopRequested();
    // False once the connection is closed or handed to a helper.
    bool onReadable(Loop& loop, PooledConnection& connection);
    // Answers what is buffered; hands the connection to a helper when a
    // request may wait (not on a helper itself). Answers false once the
    // connection is closed or handed over.
    bool serveBuffered(PooledConnection& connection, bool onHelper);
    void handToHelper(PooledConnection& connection);
    void help(Helper* self);
    void settleLingering(Loop& loop, bool all);
    // Closes the loop's connections past their timeout; answers the next one's (max: none).
    std::chrono::steady_clock::time_point closeTimedOut(size_t loopIndex, std::chrono::steady_clock::time_point now);
    void reapHelpers();
    void rearm(PooledConnection& connection);
    // Closes now, or (on a loop, replies unacknowledged) lets it linger.
    void finish(PooledConnection& connection, Loop* loop);
    void close(PooledConnection& connection, std::chrono::milliseconds deliveryWait);
    // Drops what the client still sends; true once its input ended and no
    // awaited reply is unacknowledged.
    static bool doneLingering(PooledConnection& connection);

    Handlers handlers_;
    Settings settings_;
    std::vector<Loop> loops_;
    size_t nextLoop_ = 0;
    std::mutex mutex_;
    std::condition_variable helpWanted_;
    std::unordered_map<PooledConnection*, std::unique_ptr<PooledConnection>> connections_;
    std::deque<PooledConnection*> forHelpers_;
    std::list<Helper> helpers_;
    size_t idleHelpers_ = 0;
    bool started_ = false;
    bool stopping_ = false;
};

}  // namespace lumoro::control
