#pragma once
// A timer on a dispatch queue: a first deadline and, for repeating timers, an
// interval. The handler runs on the queue until the source is cancelled.

#include <chrono>
#include <memory>

#include "platform/core/DispatchQueue.h"

namespace plat {

class TimerSource {
public:
    // interval of zero: one shot.
    TimerSource(DispatchQueuePtr queue, std::chrono::nanoseconds firstDelay,
                std::chrono::nanoseconds interval, Task handler);
    ~TimerSource();
    TimerSource(const TimerSource&) = delete;
    TimerSource& operator=(const TimerSource&) = delete;

    void start();
    // After cancel() returns the handler is not started again (a run already
    // under way on another thread finishes).
    void cancel();
    bool isCancelled() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace plat
