#pragma once
// A main loop without any toolkit, for tests and headless tools.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "platform/core/MainQueue.h"

namespace plat {

class PlainMainLoop : public MainLoop {
public:
    // Installs itself as the main queue on the calling thread.
    PlainMainLoop();
    ~PlainMainLoop() override;

    void post(Task task) override;
    void postAfter(std::chrono::nanoseconds delay, Task task) override;

    // Runs tasks until stop() is called.
    void run();
    void stop();
    // Runs tasks until `condition` holds or `timeoutSeconds` have passed;
    // answers whether the condition held.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);
    // Runs tasks for the given time.
    void pump(double seconds);
    // Runs every task that is due now, without waiting; answers how many ran.
    size_t drain();

private:
    using Clock = std::chrono::steady_clock;
    bool runOne(Clock::time_point deadline);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> ready_;
    std::multimap<Clock::time_point, Task> timed_;
    bool stopped_ = false;
};

}  // namespace plat
