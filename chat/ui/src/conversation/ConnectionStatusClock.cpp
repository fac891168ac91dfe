/*
 * Hands out one clock whose callbacks run on the main queue; a repeating one goes on until its
 * returned handle is dropped.
 */
#include "chat/ui/conversation/ConnectionStatusClock.h"

#include "foundation/SVTimer.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

class MainQueueClock final : public ConnectionStatusClock {
public:
    Ticker repeatEvery(double seconds, std::function<void()> tick) override {
        auto timer = SVTimer::create(seconds, true, std::move(tick), plat::DispatchQueue::main());
        timer->start();
        // The deleter's copy keeps the timer alive, and dropping the last handle invalidates it.
        return std::shared_ptr<void>(timer.get(), [timer](void*) { timer->invalidate(); });
    }
    void after(double seconds, std::function<void()> callback) override {
        plat::dispatchMainAfter(seconds, std::move(callback));
    }
};

}  // namespace

ConnectionStatusClock& ConnectionStatusClock::mainQueue() {
    static MainQueueClock clock;
    return clock;
}

}  // namespace lumoro
