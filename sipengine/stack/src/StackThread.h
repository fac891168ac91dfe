#pragma once
// The one thread that runs libre's poll loop. Work from other threads is
// handed over through a libre message queue, which wakes the loop.

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "sipengine/stack/CallMediaHandler.h"

struct mqueue;

namespace lumoro::stack {

class StackThread final : public StackLoop {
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
        auto promise = std::make_shared<std::promise<T>>();
        auto future = promise->get_future();
        if (!push([promise, work = std::move(work)] { promise->set_value(work()); })) return whenStopped;
        return future.get();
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
