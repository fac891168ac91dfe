#pragma once
// A one-shot or repeating timer whose completion runs on a dispatch queue.
//
// A scheduled timer keeps itself alive (its source holds it) until it is
// invalidated; a one-shot timer lets go of itself after its single firing.
// Timers are therefore made with SVTimer::create and held by shared_ptr.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/core/DispatchQueue.h"
#include "platform/core/TimerSource.h"

namespace lumoro {

class SVTimer : public std::enable_shared_from_this<SVTimer> {
public:
    using Completion = std::function<void()>;

    // The deadline before the first start: the largest signed 32-bit value.
    static constexpr double kNeverStarted = 2147483647.0;

    // An unscheduled timer (the queue is not owned; pass a long-lived one).
    static std::shared_ptr<SVTimer> create(double timeout, bool repeat, Completion completion,
                                           plat::DispatchQueuePtr queue);
    ~SVTimer();
    SVTimer(const SVTimer&) = delete;
    SVTimer& operator=(const SVTimer&) = delete;

    // Schedules the timer: the first firing after `timeout` seconds, then every
    // `timeout` seconds when repeating. Starting a scheduled timer restarts it.
    void start();
    // Runs the completion now, on the caller's thread, then invalidates.
    void fireAndInvalidate();
    // Stops the timer; harmless when it is not scheduled.
    void invalidate();
    bool isScheduled() const;
    // invalidate, take the new time-out, start.
    void resetTimeout(double seconds);
    // Seconds until the deadline; the largest finite double after invalidate.
    // The deadline is set only by start, so for a repeating timer it keeps
    // the first deadline and turns negative after the first firing.
    double remainingTime() const;

    double timeoutDate() const;
    void setTimeoutDate(double date);
    double timeout() const;
    void setTimeout(double seconds);  // takes effect at the next start
    bool repeat() const;
    void setRepeat(bool repeat);      // takes effect at the next start
    Completion completion() const;
    void setCompletion(Completion completion);
    plat::DispatchQueuePtr queue() const;
    void setQueue(plat::DispatchQueuePtr queue);

private:
    SVTimer(double timeout, bool repeat, Completion completion, plat::DispatchQueuePtr queue);
    void fire();
    void invalidateLocked();

    // The fields are guarded so that a timer started on one queue and
    // firing on another never races; the completion runs unlocked.
    mutable std::mutex mutex_;
    double timeoutDate_ = kNeverStarted;
    std::unique_ptr<plat::TimerSource> timer_;
    double timeout_ = 0;
    bool repeat_ = false;
    Completion completion_;
    plat::DispatchQueuePtr queue_;
};

}  // namespace lumoro
