#pragma once
// A trampoline for timers on the main run loop that must not keep their
// target alive: the trampoline holds the target weakly and calls its action
// only while the target exists.
//
// scheduledMainThreadTimerWithTarget answers the scheduled MainThreadTimer.
// The main loop keeps that timer (and through it the trampoline) until it is
// invalidated, as a run-loop timer is kept by its run loop; a one-shot timer
// invalidates itself after firing. Keep the answer to stop it.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/core/TimerSource.h"

namespace lumoro {

class SVTimerTarget {
public:
    // The action receives the live target. An empty action is one the target
    // does not answer: the trampoline then does nothing.
    using Action = std::function<void(const std::shared_ptr<void>& target)>;

    SVTimerTarget(std::weak_ptr<void> target, Action action)
        : target_(std::move(target)), action_(std::move(action)) {}

    // Calls the action on the target when the target still exists.
    void timerEvent();

    std::weak_ptr<void> target() const;
    void setTarget(std::weak_ptr<void> target);
    Action action() const;
    void setAction(Action action);

    class MainThreadTimer;

    static std::shared_ptr<MainThreadTimer> scheduledMainThreadTimer(std::weak_ptr<void> target, Action action,
                                                                     double interval, bool repeat);

    template <class T>
    static std::shared_ptr<MainThreadTimer> scheduledMainThreadTimerWithTarget(const std::shared_ptr<T>& target,
                                                                               void (T::*action)(), double interval,
                                                                               bool repeat) {
        Action call;
        if (action) call = [action](const std::shared_ptr<void>& live) { (static_cast<T*>(live.get())->*action)(); };
        return scheduledMainThreadTimer(std::static_pointer_cast<void>(target), std::move(call), interval, repeat);
    }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<void> target_;
    Action action_;
};

// A timer on the main queue that owns its trampoline.
class SVTimerTarget::MainThreadTimer : public std::enable_shared_from_this<MainThreadTimer> {
public:
    MainThreadTimer(std::shared_ptr<SVTimerTarget> trampoline, double interval, bool repeat);
    ~MainThreadTimer();
    void schedule();
    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }
    bool repeats() const { return repeat_; }
    const std::shared_ptr<SVTimerTarget>& trampoline() const { return trampoline_; }

private:
    void fire();

    std::shared_ptr<SVTimerTarget> trampoline_;
    double interval_;
    bool repeat_;
    mutable std::mutex mutex_;
    std::unique_ptr<plat::TimerSource> source_;
};

}  // namespace lumoro
