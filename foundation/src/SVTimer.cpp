/*
 * Runs a completion on a dispatch queue after a time-out, once or repeatedly. start() creates a
 * timer source whose handler calls fire(), and that handler keeps the timer alive until
 * invalidate() drops the source. One mutex guards all the settings, and the completion is called
 * without it. Changed settings do not alter a source that is already running: its delay, interval
 * and queue are those read by start().
 */
#include "foundation/SVTimer.h"

#include <chrono>
#include <cstdint>
#include <limits>

namespace lumoro {
namespace {

double secondsSince1970() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Converts seconds for the timer source: 2.5 gives 2500000000. The negated comparison sends NaN to
// 0 along with zero and negative values, and the cap stays below the int64_t maximum of about
// 9.22e18, so the cast is defined.
std::chrono::nanoseconds wholeNanoseconds(double seconds) {
    const double product = seconds * 1e9;
    if (!(product > 0)) return std::chrono::nanoseconds(0);
    const double longest = 9.0e18;
    return std::chrono::nanoseconds(static_cast<int64_t>(product < longest ? product : longest));
}

// A repeating timer with a zero time-out would spin its queue; it repeats
// at this interval instead.
constexpr std::chrono::nanoseconds kShortestRepeat = std::chrono::milliseconds(1);

}  // namespace

std::shared_ptr<SVTimer> SVTimer::create(double timeout, bool repeat, Completion completion,
                                         plat::DispatchQueuePtr queue) {
    return std::shared_ptr<SVTimer>(new SVTimer(timeout, repeat, std::move(completion), std::move(queue)));
}

SVTimer::SVTimer(double timeout, bool repeat, Completion completion, plat::DispatchQueuePtr queue)
    : timeout_(timeout), repeat_(repeat), completion_(std::move(completion)), queue_(std::move(queue)) {}

SVTimer::~SVTimer() {
    // The source is cancelled and released with the timer.
    if (timer_) timer_->cancel();
}

// Needs the timer to be owned by a shared_ptr, as create() arranges, because of
// shared_from_this(). Starting again replaces the running source and counts the full time-out
// anew.
void SVTimer::start() {
    auto self = shared_from_this();
    std::unique_ptr<plat::TimerSource> previous;  // released after the lock
    std::lock_guard lock(mutex_);
    if (timer_) timer_->cancel();
    previous = std::move(timer_);
    timeoutDate_ = secondsSince1970() + timeout_;
    // Without a queue no source is made and isScheduled() stays false.
    if (!queue_) return;
    const auto delay = wholeNanoseconds(timeout_);
    // A zero interval stands for a single firing.
    auto interval = std::chrono::nanoseconds(0);
    if (repeat_) interval = delay.count() > 0 ? delay : kShortestRepeat;
    // The handler holds the timer: a scheduled timer lives until invalidated.
    timer_ = std::make_unique<plat::TimerSource>(queue_, delay, interval, [self] { self->fire(); });
    timer_->start();
}

void SVTimer::fire() {
    Completion completion;
    bool repeating;
    {
        // The completion is copied under the lock and called after it, so it can use this timer's
        // own methods without blocking on the mutex.
        std::lock_guard lock(mutex_);
        completion = completion_;
        repeating = repeat_;
    }
    if (completion) completion();
    if (!repeating) invalidate();
}

void SVTimer::fireAndInvalidate() {
    // The local variable hides the method of the same name, hence this->. The completion runs on
    // the calling thread, not on the timer's queue.
    Completion completion = this->completion();
    if (completion) completion();
    invalidate();
}

void SVTimer::invalidate() {
    // Releasing the source may release the last hold on this timer; keep it
    // alive until the lock is let go.
    std::unique_ptr<plat::TimerSource> released;
    {
        std::lock_guard lock(mutex_);
        // Zero means that no deadline is set; remainingTime() relies on it.
        timeoutDate_ = 0.0;
        if (timer_) timer_->cancel();
        released = std::move(timer_);
    }
}

bool SVTimer::isScheduled() const {
    std::lock_guard lock(mutex_);
    return timer_ != nullptr;
}

// The new time-out must be stored before start(), which reads it for both the delay and the
// deadline.
void SVTimer::resetTimeout(double seconds) {
    invalidate();
    setTimeout(seconds);
    start();
}

double SVTimer::remainingTime() const {
    const double date = timeoutDate();
    // With no deadline the answer is the largest double, so it compares as later than any real
    // one. A deadline already passed gives a negative result.
    if (date < static_cast<double>(std::numeric_limits<float>::epsilon())) return std::numeric_limits<double>::max();
    return date - secondsSince1970();
}

double SVTimer::timeoutDate() const {
    std::lock_guard lock(mutex_);
    return timeoutDate_;
}
// Changes only what remainingTime() reports; the scheduled source still fires at its own time.
void SVTimer::setTimeoutDate(double date) {
    std::lock_guard lock(mutex_);
    timeoutDate_ = date;
}
double SVTimer::timeout() const {
    std::lock_guard lock(mutex_);
    return timeout_;
}
void SVTimer::setTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    timeout_ = seconds;
}
bool SVTimer::repeat() const {
    std::lock_guard lock(mutex_);
    return repeat_;
}
// fire() reads this flag at each firing, so switching a running repeating timer to false ends it
// after its next completion.
void SVTimer::setRepeat(bool repeat) {
    std::lock_guard lock(mutex_);
    repeat_ = repeat;
}
SVTimer::Completion SVTimer::completion() const {
    std::lock_guard lock(mutex_);
    return completion_;
}
void SVTimer::setCompletion(Completion completion) {
    std::lock_guard lock(mutex_);
    completion_ = std::move(completion);
}
plat::DispatchQueuePtr SVTimer::queue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}
void SVTimer::setQueue(plat::DispatchQueuePtr queue) {
    std::lock_guard lock(mutex_);
    queue_ = std::move(queue);
}

}  // namespace lumoro
