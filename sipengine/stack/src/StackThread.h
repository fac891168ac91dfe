#pragma once
// The one thread that runs libre's poll loop. Work from other threads is
// handed over through a libre message queue, which wakes the loop.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "sipengine/stack/CallMediaHandler.h"

struct mqueue;

namespace lumoro::stack {

class StackThread final : public StackLoop {
    // Where a blocking call waits for its work's result. It lives on the
    // caller's stack: the loop runs every work it took, even while closing,
    // before the caller can return.
    template <class T>
    class Answer {
    public:
        void give(T value) {
            // Told under the lock, so the caller cannot leave with the
            // condition variable still being notified.
            std::lock_guard lock(mutex_);
            value_ = std::move(value);
            given_ = true;
            givenChanged_.notify_one();
        }
        T take() {
            std::unique_lock lock(mutex_);
            givenChanged_.wait(lock, [&] { return given_; });
            return std::move(value_);
        }

    private:
        std::mutex mutex_;
        std::condition_variable givenChanged_;
        T value_{};
        bool given_ = false;
    };

public:
    ~StackThread() override;

    // Starts the thread and runs `setUp` on it; answers its result.
    int start(std::function<int()> setUp);
    // Runs `tearDown` on the thread, then ends the loop and joins.
    void stop(std::function<void(std::function<void()> done)> tearDown);
    bool running() const { return running_; }

    void post(std::function<void()> work) override;
    bool isStackThread() const override;

    // Runs `work` on the stack thread and waits for its result; runs it
    // directly when already there. Answers `whenStopped` when the loop is gone.
    template <class T>
    T call(std::function<T()> work, T whenStopped) {
        if (isStackThread()) return work();
        Answer<T> answer;
        if (!push([&answer, &work] { answer.give(work()); })) return whenStopped;
        return answer.take();
    }

private:
    bool push(std::function<void()> work);
    static void onMessage(int id, void* data, void* arg);
    void drain();
    void run(std::function<int()> setUp, std::promise<int>& started);

    std::thread thread_;
    std::thread::id threadId_;
    struct mqueue* queue_ = nullptr;
    // Held by a pusher through its wake of the loop, and while the loop
    // frees the queue; taken before queueMutex_.
    std::mutex wakeMutex_;
    std::mutex queueMutex_;
    std::deque<std::function<void()>> pending_;
    std::atomic<bool> running_{false};
};

}  // namespace lumoro::stack
