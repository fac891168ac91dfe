/*
 * Implements RepeatingTimer on a platform timer source tied to the main dispatch queue; callers
 * see only the interface and the factory function.
 */
#include "callcenter/RepeatingTimer.h"

#include <chrono>

#include "platform/core/DispatchQueue.h"
#include "platform/core/TimerSource.h"

namespace lumoro {

namespace {

class MainQueueTimer : public RepeatingTimer {
public:
    MainQueueTimer(double seconds, std::function<void()> tick) {
        // Going through a double duration keeps fractions of a second: 0.5 becomes 500,000,000
        // nanoseconds.
        const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
        source_ = std::make_unique<plat::TimerSource>(plat::DispatchQueue::main(), interval, interval, std::move(tick));
        source_->start();
    }
    // Destruction cancels the source, so an owner can stop the ticks by dropping its pointer.
    ~MainQueueTimer() override { cancel(); }
    void cancel() override {
        if (source_) source_->cancel();
    }

private:
    std::unique_ptr<plat::TimerSource> source_;
};

}  // namespace

std::unique_ptr<RepeatingTimer> mainQueueTimer(double seconds, std::function<void()> tick) {
    return std::make_unique<MainQueueTimer>(seconds, std::move(tick));
}

}  // namespace lumoro
