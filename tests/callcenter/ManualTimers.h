/*
 * Stands in for real repeating timers by keeping a time of its own that moves only in advance. The
 * factory registers a shared state for each timer and hands the owner a handle to it; advance runs
 * the ticks, and cancelling through the handle takes the timer out of the running.
 */
#pragma once
// Repeating ticks that pass only when a test moves the clock: each timer
// fires once for every whole interval the clock passes, in time order.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "callcenter/RepeatingTimer.h"

namespace callcentertest {

class ManualTimers {
public:
    lumoro::RepeatingTimerFactory factory() {
        return [this](double seconds, std::function<void()> tick) -> std::unique_ptr<lumoro::RepeatingTimer> {
            auto state = std::make_shared<State>(State{seconds, now_ + seconds, std::move(tick), false});
            timers_.push_back(state);
            return std::make_unique<Handle>(state);
        };
    }
    // Fires the earliest due tick until none is left; on a tie the timer made first goes first.
    // From 0 with an interval of 5, advance(11) ticks at 5 and 10 and ends at 11. Time and the
    // next due point are moved before the tick runs, so a timer created inside it counts from that
    // moment.
    void advance(double seconds) {
        const double until = now_ + seconds;
        for (;;) {
            std::shared_ptr<State> due;
            for (const auto& timer : timers_)
                if (!timer->cancelled && timer->next <= until && (!due || timer->next < due->next)) due = timer;
            if (!due) break;
            now_ = due->next;
            due->next += due->interval;
            due->tick();
        }
        now_ = until;
    }
    size_t running() const {
        return size_t(std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->cancelled; }));
    }

private:
    struct State {
        double interval, next;
        std::function<void()> tick;
        bool cancelled;
    };
    // Dropping the handle cancels the timer. The state is shared, so this works even after the
    // clock itself is gone.
    struct Handle : lumoro::RepeatingTimer {
        explicit Handle(std::shared_ptr<State> s) : state(std::move(s)) {}
        ~Handle() override { cancel(); }
        void cancel() override { state->cancelled = true; }
        std::shared_ptr<State> state;
    };
    double now_ = 0;
    std::vector<std::shared_ptr<State>> timers_;
};

}  // namespace callcentertest
