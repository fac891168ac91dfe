#include "ControlConnectionPool.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace lumoro::control {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Lingering connections are looked at this often: their replies' acknowledgement raises no event.
constexpr milliseconds kLingerTick{20};
// Helpers end after this long without a request that waits.
constexpr std::chrono::seconds kHelperIdle{10};
// The longest a closing connection waits for its last replies to be acknowledged.
constexpr milliseconds kLastDeliveryWait{2000};
constexpr milliseconds kDeliveryWaitWhenStopping{200};

size_t loopCount() { return std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 4); }

void watchOnce(int epoll, PooledConnection& connection, int operation) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.ptr = &connection;
    ::epoll_ctl(epoll, operation, connection.fd, &event);
}

void wakeLoop(int wake) {
    const uint64_t one = 1;
    ssize_t ignored = ::write(wake, &one, sizeof one);
    (void)ignored;
}

void takeWakes(int wake) {
    uint64_t count;
    ssize_t ignored = ::read(wake, &count, sizeof count);
    (void)ignored;
}

// How long epoll may wait: until the next deadline, with no timer when none is due.
int waitMilliseconds(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return -1;
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<milliseconds::rep>(left.count(), 0, 24 * 3600 * 1000));
}

}  // namespace

Clock::time_point PooledConnection::timeoutAt(milliseconds idleTimeout, milliseconds readTimeout) const {
    return lastActivity + (stream.hasBufferedInput() ? readTimeout : idleTimeout);
}

void PooledConnection::settleReplies(milliseconds limit, bool closing) {
    if (!handler->awaitsDelivery()) return;
    using Delivery = ControlSocketStream::Delivery;
    Delivery state = limit.count() > 0 ? stream.waitForDelivery(limit) : stream.delivery();
    if (state == Delivery::Pending && closing) state = Delivery::Lost;
    if (state == Delivery::Delivered) handler->repliesDelivered();
    else if (state == Delivery::Lost) handler->repliesLost();
}

ControlConnectionPool::ControlConnectionPool(Handlers handlers) : handlers_(std::move(handlers)) {}

ControlConnectionPool::~ControlConnectionPool() { stop(); }

void ControlConnectionPool::start() {
    loops_ = std::vector<Loop>(loopCount());
    for (size_t i = 0; i < loops_.size(); ++i) {
        Loop& loop = loops_[i];
        loop.epoll = ::epoll_create1(EPOLL_CLOEXEC);
        loop.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = nullptr;
        ::epoll_ctl(loop.epoll, EPOLL_CTL_ADD, loop.wake, &event);
        loop.thread = std::thread([this, &loop, i] {
            pthread_setname_np(pthread_self(), "control-loop");
            run(loop, i);
        });
    }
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
        if (!started_) start();
        auto owned = std::make_unique<PooledConnection>(fd, std::move(handler), settings.requestsPerConnection,
                                                        settings.readTimeout, settings.writeTimeout);
        connection = owned.get();
        connection->loop = nextLoop_++ % loops_.size();
        connections_[connection] = std::move(owned);
    }
    const Loop& loop = loops_[connection->loop];
    watchOnce(loop.epoll, *connection, EPOLL_CTL_ADD);
    wakeLoop(loop.wake);  // to take its timeout into the loop's next deadline
}

// The loop sleeps in epoll until a socket is readable, its wake is written
// (a connection added or back from a helper, a helper ended, a stop) or
// the next connection's timeout is due; only lingering connections are
// looked at on a short tick.
void ControlConnectionPool::run(Loop& loop, size_t index) {
    std::vector<epoll_event> events(256);
    auto nextTimeout = Clock::time_point::max();
    for (;;) {
        // A stop's wake may have been taken with an earlier one in the round
        // before: the stop is looked for again before each sleep, or the loop
        // slept on with nothing left to wake it.
        if (stopRequested()) return;
        const int wait = loop.lingering.empty() ? waitMilliseconds(nextTimeout) : static_cast<int>(kLingerTick.count());
        const int ready = ::epoll_wait(loop.epoll, events.data(), static_cast<int>(events.size()), wait);
        Settings settings;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            settings = settings_;
        }
        bool woken = false;
        for (int i = 0; i < ready; ++i) {
            if (auto* connection = static_cast<PooledConnection*>(events[size_t(i)].data.ptr)) {
                if (onReadable(loop, *connection)) {
                    nextTimeout = std::min(nextTimeout, connection->timeoutAt(settings.idleTimeout, settings.readTimeout));
                }
            } else {
                takeWakes(loop.wake);
                woken = true;
            }
        }
        settleLingering(loop, false);
        const auto now = Clock::now();
        if (woken || now >= nextTimeout) nextTimeout = closeTimedOut(index, now);
        if (woken && index == 0) reapHelpers();
    }
}

bool ControlConnectionPool::stopRequested() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool ControlConnectionPool::onReadable(Loop& loop, PooledConnection& connection) {
    connection.stream.receiveAvailable();
    connection.lastActivity = Clock::now();
    if (!connection.stream.requestReady() || serveBuffered(connection, false)) {
        watchOnce(loop.epoll, connection, EPOLL_CTL_MOD);
        return true;
    }
    return false;
}

bool ControlConnectionPool::serveBuffered(PooledConnection& connection, bool onHelper) {
    Loop* loop = onHelper ? nullptr : &loops_[connection.loop];
    while (connection.stream.requestReady()) {
        // Ready without bytes: the client ended its input after its last request.
        if (!connection.stream.hasBufferedInput() || (!onHelper && handlers_.mayWait(connection))) {
            if (connection.stream.hasBufferedInput()) handToHelper(connection);
            else finish(connection, loop);
            return false;
        }
        if (!handlers_.serveOne(connection)) {
            finish(connection, loop);
            return false;
        }
    }
    return true;
}

void ControlConnectionPool::handToHelper(PooledConnection& connection) {
    bool newHelper;
    Helper* helper = nullptr;
    {
        std::lock_guard lock(mutex_);
        connection.withHelper = true;
        forHelpers_.push_back(&connection);
        newHelper = idleHelpers_ < forHelpers_.size();
        if (newHelper) helper = &helpers_.emplace_back();
    }
    helpWanted_.notify_one();
    if (!newHelper) return;
    helper->thread = std::thread([this, helper] {
        pthread_setname_np(pthread_self(), "control-help");
        help(helper);
    });
}

void ControlConnectionPool::help(Helper* self) {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleHelpers_;
        const bool woken = helpWanted_.wait_for(lock, kHelperIdle, [this] { return stopping_ || !forHelpers_.empty(); });
        --idleHelpers_;
        if (forHelpers_.empty()) {
            if (stopping_ || !woken) break;
            continue;
        }
        PooledConnection* connection = forHelpers_.front();
        forHelpers_.pop_front();
        const bool stopping = stopping_;
        lock.unlock();
        if (stopping) {
            close(*connection, kDeliveryWaitWhenStopping);
        } else if (serveBuffered(*connection, true)) {
            {
                std::lock_guard back(mutex_);
                connection->withHelper = false;
                connection->lastActivity = Clock::now();
            }
            const Loop& loop = loops_[connection->loop];
            watchOnce(loop.epoll, *connection, EPOLL_CTL_MOD);
            wakeLoop(loop.wake);  // its timeout counts again
        }
        lock.lock();
    }
    self->done = true;
    wakeLoop(loops_[0].wake);  // the first loop joins ended helpers
}

// The connection ends gracefully (see ControlSocketStream::endOutput): it
// lingers until the client's input ended and its replies were acknowledged
// (when they are awaited), or for at most kLastDeliveryWait.
void ControlConnectionPool::finish(PooledConnection& connection, Loop* loop) {
    connection.stream.endOutput();
    if (!loop) {
        const auto until = Clock::now() + kLastDeliveryWait;
        while (!doneLingering(connection) && Clock::now() < until) connection.stream.waitForInput(kLingerTick);
        close(connection, kLastDeliveryWait);
        return;
    }
    if (doneLingering(connection)) {
        close(connection, milliseconds(0));
        return;
    }
    // Waiting here would hold up the loop's other connections.
    ::epoll_ctl(loop->epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
    loop->lingering.push_back({&connection, Clock::now() + kLastDeliveryWait});
}

bool ControlConnectionPool::doneLingering(PooledConnection& connection) {
    const bool inputEnded = connection.stream.discardInput();
    const bool repliesPending = connection.handler->awaitsDelivery() &&
                                connection.stream.delivery() == ControlSocketStream::Delivery::Pending;
    return inputEnded && !repliesPending;
}

void ControlConnectionPool::settleLingering(Loop& loop, bool all) {
    const auto now = Clock::now();
    auto settled = [&](const Loop::Lingering& entry) {
        if (!all && now < entry.until && !doneLingering(*entry.connection)) return false;
        close(*entry.connection, milliseconds(0));
        return true;
    };
    loop.lingering.erase(std::remove_if(loop.lingering.begin(), loop.lingering.end(), settled), loop.lingering.end());
}

Clock::time_point ControlConnectionPool::closeTimedOut(size_t loopIndex, Clock::time_point now) {
    std::vector<PooledConnection*> expired;
    auto next = Clock::time_point::max();
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, connection] : connections_) {
            if (connection->loop != loopIndex || connection->withHelper) continue;
            const auto due = connection->timeoutAt(settings_.idleTimeout, settings_.readTimeout);
            if (now > due) expired.push_back(connection.get());
            else next = std::min(next, due);
        }
    }
    Loop& loop = loops_[loopIndex];
    for (PooledConnection* connection : expired) {
        const bool lingering = std::any_of(loop.lingering.begin(), loop.lingering.end(),
                                           [&](const Loop::Lingering& entry) { return entry.connection == connection; });
        if (!lingering) close(*connection, milliseconds(0));
    }
    return next;
}

void ControlConnectionPool::reapHelpers() {
    std::list<Helper> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = helpers_.begin(); it != helpers_.end();) {
            auto next = std::next(it);
            if (it->done) finished.splice(finished.end(), helpers_, it);
            it = next;
        }
    }
    for (auto& helper : finished) helper.thread.join();
}

void ControlConnectionPool::close(PooledConnection& connection, milliseconds deliveryWait) {
    connection.settleReplies(deliveryWait, true);
    std::unique_ptr<PooledConnection> owned;
    {
        std::lock_guard lock(mutex_);
        auto entry = connections_.find(&connection);
        owned = std::move(entry->second);
        connections_.erase(entry);
    }
    // The descriptor's number is free for the next accepted connection only from here on.
    ::epoll_ctl(loops_[connection.loop].epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
    ::shutdown(connection.fd, SHUT_RDWR);
    ::close(connection.fd);
}

void ControlConnectionPool::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!started_ || stopping_) return;
        stopping_ = true;
    }
    helpWanted_.notify_all();
    for (Loop& loop : loops_) wakeLoop(loop.wake);
    for (Loop& loop : loops_) loop.thread.join();
    std::list<Helper> helpers;
    {
        std::lock_guard lock(mutex_);
        helpers.swap(helpers_);
    }
    for (auto& helper : helpers) helper.thread.join();
    for (Loop& loop : loops_) loop.lingering.clear();
    std::vector<PooledConnection*> open;
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, connection] : connections_) open.push_back(connection.get());
    }
    for (PooledConnection* connection : open) close(*connection, kDeliveryWaitWhenStopping);
    for (Loop& loop : loops_) {
        ::close(loop.epoll);
        ::close(loop.wake);
    }
    std::lock_guard lock(mutex_);
    loops_.clear();
    forHelpers_.clear();
    idleHelpers_ = 0;
    nextLoop_ = 0;
    started_ = stopping_ = false;
}

}  // namespace lumoro::control
