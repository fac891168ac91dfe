/*
 * Runs tasks on three kinds of queue behind one interface: a serial queue with its own worker, a
 * shared pool, and a wrapper round the main thread's functions. Work enters through async(); the
 * base sync() and after() are built on it, the latter by way of the delay thread. Workers mark
 * their thread in thread-local variables, which isCurrent() and current() read to tell where the
 * caller runs.
 */
#include "platform/core/DispatchQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "DelayScheduler.h"
#include "PostAndWait.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/ThreadName.h"

namespace plat {
namespace {

// Weak, so that a worker does not keep its own queue alive; the raw pointer beside it is only
// compared, never followed.
thread_local std::weak_ptr<DispatchQueue> tCurrentQueue;
thread_local const DispatchQueue* tCurrentRaw = nullptr;

struct CurrentScope {
    std::weak_ptr<DispatchQueue> previous;
    const DispatchQueue* previousRaw;
    CurrentScope(std::weak_ptr<DispatchQueue> queue, const DispatchQueue* raw)
        : previous(tCurrentQueue), previousRaw(tCurrentRaw) {
        tCurrentQueue = std::move(queue);
        tCurrentRaw = raw;
    }
    ~CurrentScope() {
        tCurrentQueue = previous;
        tCurrentRaw = previousRaw;
    }
};

// A serial queue: one worker thread runs its tasks in submission order. When
// the queue object goes away, the tasks already submitted still run.
class SerialQueue final : public DispatchQueue {
public:
    // Shared by the queue and its worker, so the worker can finish the remaining tasks after the
    // queue object is gone.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Task> tasks;
        bool closing = false;
        std::weak_ptr<DispatchQueue> owner;
        const DispatchQueue* raw = nullptr;
        std::string label;
    };

    explicit SerialQueue(std::string label) : DispatchQueue(label), state_(std::make_shared<State>()) {
        state_->label = std::move(label);
        state_->raw = this;
    }

    // Separate from the constructor because owner needs the shared_ptr, which exists only after
    // construction. owner is set before the thread starts, since work() reads it without the lock.
    void startWorker(const std::shared_ptr<SerialQueue>& self) {
        state_->owner = self;
        worker_ = std::thread([state = state_] { work(state); });
    }

    ~SerialQueue() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->closing = true;
        }
        state_->wake.notify_one();
        // A task may drop the last reference to its own queue, which runs this destructor on the
        // worker; a thread cannot join itself, so it is detached. Elsewhere the destructor blocks
        // until the remaining tasks have run.
        if (worker_.get_id() == std::this_thread::get_id()) worker_.detach();
        else if (worker_.joinable()) worker_.join();
    }

    void async(Task task) override {
        {
            std::lock_guard lock(state_->mutex);
            state_->tasks.push_back(std::move(task));
        }
        state_->wake.notify_one();
    }

    bool isCurrent() const override { return tCurrentRaw == this; }

private:
    static void work(std::shared_ptr<State> state) {
        setCurrentThreadName(state->label);
        CurrentScope scope(state->owner, state->raw);
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return !state->tasks.empty() || state->closing; });
            if (state->tasks.empty()) return;
            Task task = std::move(state->tasks.front());
            state->tasks.pop_front();
            lock.unlock();
            task();
            // A capture's destructor may call async() on this queue or drop the queue's last
            // reference, and both lock the mutex.
            task = nullptr;  // release captures off the lock
            lock.lock();
        }
    }

    std::shared_ptr<State> state_;
    std::thread worker_;
};

// The global concurrent queue: a pool of up to one thread per core, tasks in
// no order. A thread is started when a task finds none idle, so a process
// that queues little (the login window) holds few threads.
class GlobalQueue final : public DispatchQueue {
public:
    GlobalQueue() : DispatchQueue("lumoro.global"), limit_(std::max(2u, std::thread::hardware_concurrency())) {}

    void async(Task task) override {
        bool start = false;
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            // idle_ still counts threads that were notified but have not woken, hence the
            // comparison with the backlog. With one idle thread, a first task starts none (1 < 1
            // fails); a second one queued before it wakes starts another (1 < 2). started_ grows
            // under the same lock, so racing callers cannot pass limit_.
            start = idle_ < tasks_.size() && started_ < limit_;
            if (start) ++started_;
        }
        if (start) std::thread([this] { work(); }).detach();
        wake_.notify_one();
    }

    bool isCurrent() const override { return tCurrentRaw == this; }

    void drain() {
        std::unique_lock lock(mutex_);
        // Tasks queued by running tasks are waited for too, since either an entry in tasks_ or a
        // count in running_ holds the wait.
        drained_.wait(lock, [&] { return tasks_.empty() && running_ == 0; });
    }

private:
    void work() {
        setCurrentThreadName("lumoro.global");
        tCurrentRaw = this;
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [&] { return !tasks_.empty(); });
            --idle_;
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            ++running_;
            lock.unlock();
            task();
            task = nullptr;  // release captures off the lock, still counted as running
            lock.lock();
            --running_;
            if (running_ == 0 && tasks_.empty()) drained_.notify_all();
        }
    }

    const unsigned limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<Task> tasks_;
    size_t idle_ = 0;
    size_t running_ = 0;
    unsigned started_ = 0;
};

class MainDispatchQueue final : public DispatchQueue {
public:
    MainDispatchQueue() : DispatchQueue("com.apple.main-thread") {}
    void async(Task task) override { dispatchMain(std::move(task)); }
    void sync(const Task& task) override { dispatchMainSync(task); }
    void after(double seconds, Task task) override { dispatchMainAfter(seconds, std::move(task)); }
    bool isCurrent() const override { return isMainThread(); }
};

}  // namespace

void DispatchQueue::sync(const Task& task) {
    // Waiting from a serial queue's own worker would block it on a task only it can run, so the
    // task runs in place, ahead of those queued.
    if (isCurrent()) {
        task();
        return;
    }
    detail::postAndWait([this](Task wrapped) { async(std::move(wrapped)); }, task);
}

void DispatchQueue::after(double seconds, Task task) {
    if (seconds <= 0) {
        async(std::move(task));
        return;
    }
    // Weak: a pending delay does not keep the queue alive, and the task is dropped if the queue is
    // gone when it falls due. A delay of 0.25 seconds becomes 250,000,000 ns.
    std::weak_ptr<DispatchQueue> weak = weak_from_this();
    auto when = detail::DelayClock::now() + std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9));
    detail::scheduleAt(when, [weak, task = std::move(task)]() mutable {
        if (auto queue = weak.lock()) queue->async(std::move(task));
    });
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label) {
    auto queue = std::make_shared<SerialQueue>(std::move(label));
    queue->startWorker(queue);
    return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    static auto* instance = new std::shared_ptr<DispatchQueue>(std::make_shared<MainDispatchQueue>());
    return *instance;
}

namespace {

const std::shared_ptr<GlobalQueue>& globalQueue() {
    static auto* instance = new std::shared_ptr<GlobalQueue>(std::make_shared<GlobalQueue>());
    return *instance;
}

}  // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::global() { return globalQueue(); }

void DispatchQueue::drainGlobal() {
    // The calling task itself counts in running_, which could then never reach zero.
    if (globalQueue()->isCurrent()) {
        LUM_LOG_ERROR("the global queue cannot be drained from one of its own tasks");
        return;
    }
    globalQueue()->drain();
}

std::shared_ptr<DispatchQueue> DispatchQueue::current() {
    if (isMainThread()) return main();
    if (auto queue = tCurrentQueue.lock()) return queue;
    // Pool threads set only the raw pointer, so they are recognised by it. A serial worker whose
    // queue object is gone ends up with nullptr.
    if (tCurrentRaw == global().get()) return global();
    return nullptr;
}

void dispatchAfter(double seconds, const DispatchQueuePtr& queue, Task task) {
    if (queue) queue->after(seconds, std::move(task));
}

}  // namespace plat
