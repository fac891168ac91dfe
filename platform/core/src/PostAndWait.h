#pragma once
// Hands a task to a queue through `post` and blocks until it has run there,
// or until the queue has dropped it unrun (a main queue that has gone drops
// what is posted to it): a caller never waits for a task that cannot come.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/core/Task.h"

namespace plat::detail {

// Answers whether the task ran.
template <typename Post>
bool postAndWait(Post&& post, const Task& task) {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable settled;
        bool done = false;
        bool ran = false;
        void settle(bool hasRun) {
            std::lock_guard lock(mutex);
            if (done) return;
            done = true;
            ran = hasRun;
            settled.notify_one();
        }
    };
    // Shared by every copy of the posted task; the last copy to go settles
    // the wait as "dropped" unless the task ran first.
    struct DropWatch {
        std::shared_ptr<Outcome> outcome;
        explicit DropWatch(std::shared_ptr<Outcome> o) : outcome(std::move(o)) {}
        ~DropWatch() { outcome->settle(false); }
    };
    auto outcome = std::make_shared<Outcome>();
    auto watch = std::make_shared<DropWatch>(outcome);
    post([watch, &task] {
        task();
        watch->outcome->settle(true);
    });
    watch.reset();
    std::unique_lock lock(outcome->mutex);
    outcome->settled.wait(lock, [&] { return outcome->done; });
    return outcome->ran;
}

}  // namespace plat::detail
