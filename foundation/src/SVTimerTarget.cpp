/*
 * Fires an action on a weakly held target from a timer on the main queue.
 * scheduledMainThreadTimer() wraps target and action in an SVTimerTarget, gives it to a
 * MainThreadTimer and schedules that; each firing then goes through fire() to timerEvent(). The
 * source keeps the timer alive but not the target, so a repeating timer whose target is gone keeps
 * firing without effect until invalidate() is called.
 */
#include "foundation/SVTimerTarget.h"

#include <chrono>
#include <cstdint>

#include "platform/core/DispatchQueue.h"

namespace lumoro {
namespace {

// Run-loop timers take 0.1 ms for an interval of zero or less.
constexpr double kShortestInterval = 0.0001;

// The limit of 9.0e9 seconds becomes 9.0e18 nanoseconds, which still fits int64_t; 0.25 becomes
// 250000000.
std::chrono::nanoseconds toNanoseconds(double seconds) {
    const double longest = 9.0e9;  // seconds; keeps the conversion defined
    if (seconds > longest) seconds = longest;
    return std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9));
}

}  // namespace

void SVTimerTarget::timerEvent() {
    std::shared_ptr<void> live;
    Action call;
    {
        std::lock_guard lock(mutex_);
        // The strong reference keeps the target from being destroyed during the call. The action
        // runs after the lock is released, so it may call setTarget() or setAction().
        live = target_.lock();
        call = action_;
    }
    if (live && call) call(live);
}

std::weak_ptr<void> SVTimerTarget::target() const {
    std::lock_guard lock(mutex_);
    return target_;
}
void SVTimerTarget::setTarget(std::weak_ptr<void> target) {
    std::lock_guard lock(mutex_);
    target_ = std::move(target);
}
SVTimerTarget::Action SVTimerTarget::action() const {
    std::lock_guard lock(mutex_);
    return action_;
}
void SVTimerTarget::setAction(Action action) {
    std::lock_guard lock(mutex_);
    action_ = std::move(action);
}

// The caller may drop the returned pointer and the timer still runs; it is needed only to
// invalidate the timer or ask about it.
std::shared_ptr<SVTimerTarget::MainThreadTimer> SVTimerTarget::scheduledMainThreadTimer(std::weak_ptr<void> target,
                                                                                        Action action, double interval,
                                                                                        bool repeat) {
    auto trampoline = std::make_shared<SVTimerTarget>(std::move(target), std::move(action));
    auto timer = std::make_shared<MainThreadTimer>(std::move(trampoline), interval, repeat);
    timer->schedule();
    return timer;
}

// The comparison is false for NaN too, so that also gets the shortest interval.
SVTimerTarget::MainThreadTimer::MainThreadTimer(std::shared_ptr<SVTimerTarget> trampoline, double interval,
                                                bool repeat)
    : trampoline_(std::move(trampoline)), interval_(interval > 0 ? interval : kShortestInterval), repeat_(repeat) {}

SVTimerTarget::MainThreadTimer::~MainThreadTimer() {
    if (source_) source_->cancel();
}

void SVTimerTarget::MainThreadTimer::schedule() {
    const auto period = toNanoseconds(interval_);
    // The source holds the timer, as the run loop holds its timers, until
    // the timer is invalidated.
    auto self = shared_from_this();
    std::lock_guard lock(mutex_);
    // Scheduling twice keeps the first source. After invalidate() the pointer is null, so the
    // timer can be scheduled again.
    if (source_) return;
    // The first firing comes after one full period; a zero interval makes it the only one.
    source_ = std::make_unique<plat::TimerSource>(plat::DispatchQueue::main(), period,
                                                  repeat_ ? period : std::chrono::nanoseconds(0),
                                                  [self] { self->fire(); });
    source_->start();
}

void SVTimerTarget::MainThreadTimer::fire() {
    trampoline_->timerEvent();
    if (!repeat_) invalidate();
}

void SVTimerTarget::MainThreadTimer::invalidate() {
    // Declared outside the locked block because destroying the source destroys its handler, which
    // may hold the last reference to this timer and thus to the mutex.
    std::unique_ptr<plat::TimerSource> released;
    {
        std::lock_guard lock(mutex_);
        if (source_) source_->cancel();
        released = std::move(source_);
    }
}

bool SVTimerTarget::MainThreadTimer::isValid() const {
    std::lock_guard lock(mutex_);
    return source_ != nullptr;
}

}  // namespace lumoro
