/*
 * Holds tasks in a map sorted by due time and runs them on one detached thread, started by the
 * first scheduleAt(). add() wakes that thread, which sleeps until the earliest deadline, takes the
 * task out and runs it with the mutex released.
 */
#include "DelayScheduler.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/ThreadName.h"

namespace plat::detail {
namespace {

class Scheduler {
public:
    Scheduler() : thread_([this] { loop(); }) { thread_.detach(); }

    void add(DelayClock::time_point when, Task task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.emplace(when, std::move(task));
        }
        wake_.notify_one();
    }

private:
    void loop() {
        setCurrentThreadName("lumoro.delay");
        std::unique_lock lock(mutex_);
        for (;;) {
            if (tasks_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = tasks_.begin();
            if (first->first > DelayClock::now()) {
                // An earlier task may arrive during the wait, so the loop looks at the front
                // again. Only this thread erases entries, so the key stays valid meanwhile.
                wake_.wait_until(lock, first->first);
                continue;
            }
            Task task = std::move(first->second);
            tasks_.erase(first);
            lock.unlock();
            task();  // only hands the real task to its queue
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<DelayClock::time_point, Task> tasks_;
    // Declared last: the thread uses the members above as soon as it starts.
    std::thread thread_;
};

Scheduler& scheduler() {
    static Scheduler* instance = new Scheduler();  // never destroyed: used until exit
    return *instance;
}

}  // namespace

void scheduleAt(DelayClock::time_point when, Task task) { scheduler().add(when, std::move(task)); }

}  // namespace plat::detail
