/*
 * Runs a handler on a dispatch queue after a first delay, then again at each interval if that is
 * positive. The delayed task only hops to the queue, where the handler runs and the next deadline
 * is armed. Pending tasks hold the shared state weakly, so they keep no dropped source alive.
 */
#include "platform/core/TimerSource.h"

#include <atomic>
#include <mutex>

#include "DelayScheduler.h"

namespace plat {

struct TimerSource::State {
    DispatchQueuePtr queue;
    std::chrono::nanoseconds firstDelay;
    std::chrono::nanoseconds interval;
    Task handler;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> started{false};
};

namespace {

void arm(const std::shared_ptr<TimerSource::State>& state, detail::DelayClock::time_point deadline) {
    std::weak_ptr<TimerSource::State> weak = state;
    detail::scheduleAt(deadline, [weak, deadline] {
        auto st = weak.lock();
        if (!st || st->cancelled) return;
        st->queue->async([weak, deadline] {
            auto live = weak.lock();
            if (!live || live->cancelled) return;
            auto keepHandler = live->handler;  // the handler may cancel and drop the source
            if (keepHandler) keepHandler();
            // Counts from the planned deadline, not from now, so handler time adds no drift: due
            // at 10 s with a 1 s interval, the next is 11 s even if the handler ends at 10.3 s.
            if (live->interval.count() > 0 && !live->cancelled) arm(live, deadline + live->interval);
        });
    });
}

}  // namespace

TimerSource::TimerSource(DispatchQueuePtr queue, std::chrono::nanoseconds firstDelay,
                         std::chrono::nanoseconds interval, Task handler)
    : state_(std::make_shared<State>()) {
    state_->queue = std::move(queue);
    state_->firstDelay = firstDelay;
    state_->interval = interval;
    state_->handler = std::move(handler);
}

TimerSource::~TimerSource() { cancel(); }

void TimerSource::start() {
    if (state_->started.exchange(true) || !state_->queue) return;
    arm(state_, detail::DelayClock::now() + state_->firstDelay);
}

void TimerSource::cancel() { state_->cancelled = true; }

bool TimerSource::isCancelled() const { return state_->cancelled; }

}  // namespace plat
