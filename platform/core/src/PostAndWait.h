#pragma once
// Hands a task to a queue through `post` and blocks until it has run there.

#include <condition_variable>
#include <mutex>

#include "platform/core/Task.h"

namespace plat::detail {

template <typename Post>
void postAndWait(Post&& post, const Task& task) {
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    post([&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

}  // namespace plat::detail
