#pragma once
// The open connections of the control interface and the threads that serve
// them. One watcher thread waits on every idle connection at once (epoll) and
// gathers arriving bytes; a connection whose buffer holds a whole request (or
// whose client ended its input) goes to a worker, which answers its buffered
// requests in order and hands it back. So a connection is served by one
// thread at a time (its requests never overlap) and an idle or slow client
// holds no thread.
//
// Workers: up to one per processor are started as work arrives; when a
// connection has waited for a worker longer than a short while (the workers
// are all inside long waits, a login for instance) another one is started,
// which ends again after a spell of idleness.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "ControlSocketStream.h"
#include "service/control/LumoroConnection.h"

namespace lumoro::control {

struct PooledConnection {
    PooledConnection(int socket, std::shared_ptr<LumoroConnection> connectionHandler, size_t requestBudget,
                     std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout)
        : fd(socket), stream(socket, readTimeout, writeTimeout), handler(std::move(connectionHandler)),
          requestsLeft(requestBudget) {}

    // Tells the handler what became of the replies sent so far. `limit`: how
    // long to wait for the acknowledgement (0: as things stand; pending ones
    // stay pending unless `closing`, then they count as lost).
    void settleReplies(std::chrono::milliseconds limit, bool closing);

    int fd;
    ControlSocketStream stream;
    std::shared_ptr<LumoroConnection> handler;
    size_t requestsLeft;
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    bool busy = false;  // with a worker or waiting for one (pool lock)
};

class ControlConnectionPool {
public:
    struct Settings {
        std::chrono::milliseconds idleTimeout{5000};
        std::chrono::milliseconds readTimeout{5000};
        std::chrono::milliseconds writeTimeout{5000};
        size_t requestsPerConnection = 1;
    };
    // Answers the buffered requests of a connection on a worker; false when
    // the connection is to be closed.
    using Serve = std::function<bool(PooledConnection&)>;

    explicit ControlConnectionPool(Serve serve);
    ~ControlConnectionPool();
    ControlConnectionPool(const ControlConnectionPool&) = delete;
    ControlConnectionPool& operator=(const ControlConnectionPool&) = delete;

    // Takes over an accepted socket (closes it in the end).
    void add(int fd, std::shared_ptr<LumoroConnection> handler, const Settings& settings);
    // Lets running requests finish, closes every connection, ends the threads.
    void stop();

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };
    struct Waiting {
        PooledConnection* connection;
        std::chrono::steady_clock::time_point since;
    };

    void startWatcher();
    void watch();
    void onReadable(PooledConnection& connection);
    void housekeeping();
    void closeTimedOut(std::chrono::steady_clock::time_point now);
    void work(Worker* self);
    void rearm(PooledConnection& connection);
    void close(PooledConnection& connection, std::chrono::milliseconds deliveryWait);
    void startWorker();
    void reapWorkers();

    Serve serve_;
    Settings settings_;
    int epoll_ = -1;
    int wake_ = -1;  // eventfd that ends the watcher's wait
    std::thread watcher_;
    std::mutex mutex_;
    std::condition_variable workArrived_;
    std::unordered_map<int, std::unique_ptr<PooledConnection>> connections_;
    std::deque<Waiting> waiting_;
    std::list<Worker> workers_;
    size_t idleWorkers_ = 0;
    bool started_ = false;
    bool stopping_ = false;
};

}  // namespace lumoro::control
