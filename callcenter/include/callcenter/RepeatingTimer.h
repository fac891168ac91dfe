#pragma once
// A repeating tick on the main thread for windows that refresh themselves.
// The program's ticks come from a timer on the main queue; tests hand the
// context a factory of ticks they fire by hand.

#include <functional>
#include <memory>

namespace lumoro {

class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // After cancel() the tick does not run again; going out of scope cancels too.
    virtual void cancel() = 0;
};

using RepeatingTimerFactory =
    std::function<std::unique_ptr<RepeatingTimer>(double seconds, std::function<void()> tick)>;

// Every `seconds` on the main queue, the first tick one interval from now.
std::unique_ptr<RepeatingTimer> mainQueueTimer(double seconds, std::function<void()> tick);

}  // namespace lumoro
