#pragma once
// A plain worker thread for benchmark references: a mutex, a condition
// variable and a list of tasks, run one at a time in the order posted; the
// tasks still listed run before the thread ends with this object. What a
// plain program has for work off the main thread, with nothing of ours.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace benchsupport {

class BareThread {
public:
    BareThread() : thread_([this] { work(); }) {}
    ~BareThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    BareThread(const BareThread&) = delete;
    BareThread& operator=(const BareThread&) = delete;

    void post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace benchsupport
