#pragma once
// The clock of the update sequencer's gap timer: one-shot timers that can be
// cancelled. The standard one is an SVTimer on the queue current when the
// timer is made (the main queue when no serial queue is current); tests
// install one they move by hand.

#include <functional>
#include <memory>

namespace lumoro {

class SequenceClock {
public:
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void cancel() = 0;
    };

    virtual ~SequenceClock() = default;
    virtual std::shared_ptr<Timer> schedule(double seconds, std::function<void()> fire) = 0;

    static std::shared_ptr<SequenceClock> standard();
};

}  // namespace lumoro
