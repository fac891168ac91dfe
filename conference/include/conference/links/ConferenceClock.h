#pragma once
// The delays of the conference screens (a postponed reload, the return after
// adding members, the dismissal after leaving a video conference). The
// default runs each on the main queue after its delay; tests use one they
// advance by hand.

#include <functional>
#include <memory>

namespace lumoro {

class ConferenceClock {
public:
    virtual ~ConferenceClock() = default;
    virtual void after(double seconds, std::function<void()> task) = 0;

    // The main queue's.
    static std::shared_ptr<ConferenceClock> mainQueue();
};

}  // namespace lumoro
