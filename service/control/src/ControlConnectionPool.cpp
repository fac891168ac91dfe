#include "ControlConnectionPool.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"

namespace lumoro::control {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kWatchTick{20};
// A connection waiting this long for a worker gets a new one started.
constexpr std::chrono::milliseconds kStallBeforeNewWorker{20};
// Workers beyond the first ones end after this long without work.
constexpr std::chrono::seconds kExtraWorkerIdle{10};
// The longest a closing connection waits for its last replies to be acknowledged.
constexpr std::chrono::milliseconds kLastDeliveryWait{2000};
constexpr std::chrono::milliseconds kDeliveryWaitWhenStopping{200};
constexpr size_t kMostWorkers = 512;

size_t firstWorkers() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 16); }

}  // namespace

void PooledConnection::settleReplies(std::chrono::milliseconds limit, bool closing) {
    if (!handler->awaitsDelivery()) return;
    using Delivery = ControlSocketStream::Delivery;
    Delivery state = limit.count() > 0 ? stream.waitForDelivery(limit) : stream.delivery();
    if (state == Delivery::Pending && closing) state = Delivery::Lost;
    if (state == Delivery::Delivered) handler->repliesDelivered();
    else if (state == Delivery::Lost) handler->repliesLost();
}

ControlConnectionPool::ControlConnectionPool(Serve serve) : serve_(std::move(serve)) {}

ControlConnectionPool::~ControlConnectionPool() { stop(); }

void ControlConnectionPool::startWatcher() {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = nullptr;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    watcher_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "control-watch");
        watch();
    });
    started_ = true;
}

void ControlConnectionPool::add(int fd, std::shared_ptr<LumoroConnection> handler, const Settings& settings) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    PooledConnection* connection;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        settings_ = settings;
        if (!started_) startWatcher();
        auto owned = std::make_unique<PooledConnection>(fd, std::move(handler), settings.requestsPerConnection,
                                                        settings.readTimeout, settings.writeTimeout);
        connection = owned.get();
        connections_[fd] = std::move(owned);
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.ptr = connection;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
}

void ControlConnectionPool::watch() {
    std::vector<epoll_event> events(256);
    auto lastHousekeeping = Clock::now();
    for (;;) {
        const int ready = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()),
                                       static_cast<int>(kWatchTick.count()));
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        for (int i = 0; i < ready; ++i) {
            if (auto* connection = static_cast<PooledConnection*>(events[size_t(i)].data.ptr)) onReadable(*connection);
        }
        if (Clock::now() - lastHousekeeping >= kWatchTick) {
            housekeeping();
            lastHousekeeping = Clock::now();
        }
    }
}

void ControlConnectionPool::onReadable(PooledConnection& connection) {
    connection.stream.receiveAvailable();
    connection.lastActivity = Clock::now();
    if (!connection.stream.requestReady()) return rearm(connection);
    bool needWorker;
    {
        std::lock_guard lock(mutex_);
        connection.busy = true;
        waiting_.push_back({&connection, Clock::now()});
        needWorker = idleWorkers_ < waiting_.size() && workers_.size() < firstWorkers();
    }
    workArrived_.notify_one();
    if (needWorker) startWorker();
}

void ControlConnectionPool::housekeeping() {
    const auto now = Clock::now();
    bool stalled;
    {
        std::lock_guard lock(mutex_);
        stalled = !waiting_.empty() && now - waiting_.front().since > kStallBeforeNewWorker &&
                  workers_.size() < kMostWorkers;
    }
    if (stalled) startWorker();
    reapWorkers();
    closeTimedOut(now);
}

void ControlConnectionPool::closeTimedOut(Clock::time_point now) {
    std::vector<PooledConnection*> expired;
    {
        std::lock_guard lock(mutex_);
        for (auto& [fd, connection] : connections_) {
            const auto limit = connection->stream.hasBufferedInput() ? settings_.readTimeout : settings_.idleTimeout;
            if (!connection->busy && now - connection->lastActivity > limit) expired.push_back(connection.get());
        }
    }
    // Idle connections are the watcher's alone, so nobody else closes them meanwhile.
    for (PooledConnection* connection : expired) close(*connection, std::chrono::milliseconds(0));
}

void ControlConnectionPool::startWorker() {
    Worker* worker;
    {
        std::lock_guard lock(mutex_);
        workers_.emplace_back();
        worker = &workers_.back();
    }
    worker->thread = std::thread([this, worker] {
        pthread_setname_np(pthread_self(), "control-work");
        work(worker);
    });
}

void ControlConnectionPool::reapWorkers() {
    std::list<Worker> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            auto next = std::next(it);
            if (it->done) finished.splice(finished.end(), workers_, it);
            it = next;
        }
    }
    for (auto& worker : finished) worker.thread.join();
}

void ControlConnectionPool::work(Worker* self) {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        const bool arrived = workArrived_.wait_for(lock, kExtraWorkerIdle, [this] { return stopping_ || !waiting_.empty(); });
        --idleWorkers_;
        if (waiting_.empty()) {
            if (stopping_ || (!arrived && workers_.size() > firstWorkers())) break;
            continue;
        }
        PooledConnection* connection = waiting_.front().connection;
        waiting_.pop_front();
        const bool stopping = stopping_;
        lock.unlock();
        if (!stopping && serve_(*connection)) {
            rearm(*connection);
        } else {
            close(*connection, stopping ? kDeliveryWaitWhenStopping : kLastDeliveryWait);
        }
        lock.lock();
    }
    self->done = true;
}

void ControlConnectionPool::rearm(PooledConnection& connection) {
    {
        std::lock_guard lock(mutex_);
        connection.busy = false;
        connection.lastActivity = Clock::now();
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.ptr = &connection;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
}

void ControlConnectionPool::close(PooledConnection& connection, std::chrono::milliseconds deliveryWait) {
    connection.settleReplies(deliveryWait, true);
    const int fd = connection.fd;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    std::lock_guard lock(mutex_);
    connections_.erase(fd);
}

void ControlConnectionPool::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!started_ || stopping_) return;
        stopping_ = true;
    }
    workArrived_.notify_all();
    const uint64_t one = 1;
    ssize_t ignored = ::write(wake_, &one, sizeof one);
    (void)ignored;
    watcher_.join();
    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker.thread.join();
    std::vector<PooledConnection*> idle;
    {
        std::lock_guard lock(mutex_);
        for (auto& [fd, connection] : connections_) idle.push_back(connection.get());
    }
    for (PooledConnection* connection : idle) close(*connection, kDeliveryWaitWhenStopping);
    ::close(epoll_);
    ::close(wake_);
    std::lock_guard lock(mutex_);
    epoll_ = wake_ = -1;
    waiting_.clear();
    idleWorkers_ = 0;
    started_ = stopping_ = false;
}

}  // namespace lumoro::control
