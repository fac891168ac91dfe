/*
 * Runs one-shot callbacks after a delay on dispatch queues, handing back a timer object that can
 * cancel them.
 */
#include "chat/engine/SequenceClock.h"

#include "foundation/SVTimer.h"
#include "platform/core/DispatchQueue.h"

namespace lumoro {

namespace {

class DispatchTimer : public SequenceClock::Timer {
public:
    explicit DispatchTimer(std::shared_ptr<SVTimer> timer) : timer_(std::move(timer)) {}
    // Dropping the last reference cancels the callback, so the caller has to keep the timer until
    // it fires.
    ~DispatchTimer() override { timer_->invalidate(); }
    void cancel() override { timer_->invalidate(); }

private:
    std::shared_ptr<SVTimer> timer_;
};

class DispatchClock : public SequenceClock {
public:
    std::shared_ptr<Timer> schedule(double seconds, std::function<void()> fire) override {
        // The callback runs on the queue it was scheduled from, or on the main queue when the
        // caller is on none.
        auto queue = plat::DispatchQueue::current();
        if (!queue) queue = plat::DispatchQueue::main();
        auto timer = SVTimer::create(seconds, false, std::move(fire), queue);
        timer->start();
        return std::make_shared<DispatchTimer>(std::move(timer));
    }
};

}  // namespace

std::shared_ptr<SequenceClock> SequenceClock::standard() {
    static auto clock = std::make_shared<DispatchClock>();
    return clock;
}

}  // namespace lumoro
