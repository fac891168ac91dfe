/*
 * Runs posted tasks on whichever thread calls run, runUntil, pump or drain, all of which go
 * through runOne. Constructing the object installs it as the main loop, which makes the
 * constructing thread the main thread. Tasks wait in a ready queue or, with a delay, in a
 * container ordered by due time. They run with the mutex released, so a task may itself post.
 */
#include "platform/core/PlainMainLoop.h"

namespace plat {

PlainMainLoop::PlainMainLoop() { installMainLoop(this); }

PlainMainLoop::~PlainMainLoop() { installMainLoop(nullptr); }

void PlainMainLoop::post(Task task) {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(task));
    wake_.notify_one();
}

void PlainMainLoop::postAfter(std::chrono::nanoseconds delay, Task task) {
    std::lock_guard lock(mutex_);
    timed_.emplace(Clock::now() + delay, std::move(task));
    // A new timer needs a wake too: the waiting thread may be sleeping towards a later time than
    // this one.
    wake_.notify_one();
}

// Runs one task, waiting for it no longer than `deadline`; answers whether one ran.
bool PlainMainLoop::runOne(Clock::time_point deadline) {
    Task task;
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            auto now = Clock::now();
            if (!timed_.empty() && timed_.begin()->first <= now) {
                // Due timers join the ready queue in deadline order.
                while (!timed_.empty() && timed_.begin()->first <= now) {
                    ready_.push_back(std::move(timed_.begin()->second));
                    timed_.erase(timed_.begin());
                }
            }
            if (!ready_.empty()) {
                task = std::move(ready_.front());
                ready_.pop_front();
                break;
            }
            // Tested only after the ready queue, so a deadline that has already passed still lets
            // one due task run; drain depends on this.
            if (stopped_ || now >= deadline) return false;
            auto until = deadline;
            // With the deadline 5 ms away and a timer due in 2 ms, the wait ends after 2 ms and
            // the next pass moves the timer to the ready queue.
            if (!timed_.empty() && timed_.begin()->first < until) until = timed_.begin()->first;
            wake_.wait_until(lock, until);
        }
    }
    task();
    return true;
}

void PlainMainLoop::run() {
    {
        std::lock_guard lock(mutex_);
        // A stop() made before run() is forgotten here; one made during the run takes effect
        // before the next task.
        stopped_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        runOne(Clock::now() + std::chrono::hours(24));
    }
}

void PlainMainLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool PlainMainLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    auto deadline = Clock::now() + std::chrono::nanoseconds(static_cast<long long>(timeoutSeconds * 1e9));
    while (!condition()) {
        if (Clock::now() >= deadline) return condition();
        // The condition may change without any wake, so the wait is cut into slices of 5 ms and
        // the condition is tested between them.
        runOne(std::min(deadline, Clock::now() + std::chrono::milliseconds(5)));
    }
    return true;
}

void PlainMainLoop::pump(double seconds) {
    auto deadline = Clock::now() + std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9));
    while (Clock::now() < deadline) runOne(deadline);
}

// Does not wait for timers that are not yet due. Tasks posted by the drained tasks are run and
// counted as well.
size_t PlainMainLoop::drain() {
    size_t count = 0;
    while (runOne(Clock::now())) ++count;
    return count;
}

}  // namespace plat
