#pragma once
// The time source of the connection-status banner: a repeating tick (the
// dots) and a one-shot delay (the hide checks), both on the main queue.
// Tests hand the banner a clock they advance by hand.

#include <functional>
#include <memory>

namespace lumoro {

class ConnectionStatusClock {
public:
    // Stops the repeating tick when released.
    using Ticker = std::shared_ptr<void>;

    virtual ~ConnectionStatusClock() = default;
    virtual Ticker repeatEvery(double seconds, std::function<void()> tick) = 0;
    virtual void after(double seconds, std::function<void()> callback) = 0;

    // The main queue's clock: a repeating SVTimer and a delayed main-queue task.
    static ConnectionStatusClock& mainQueue();
};

}  // namespace lumoro
