#pragma once
// The search's waits (0.1 s after a keystroke, 0.1 s before the messages):
// on the main queue, started there, and on the chat stage queue, started
// there. Tests install a clock they advance by hand.

#include "platform/core/Task.h"

namespace lumoro {

class SearchClock {
public:
    virtual ~SearchClock() = default;
    virtual void afterOnMain(double seconds, plat::Task task) = 0;
    virtual void afterOnStage(double seconds, plat::Task task) = 0;
    // The queues' own timers.
    static SearchClock& system();
};

}  // namespace lumoro
