#pragma once
// The call clock: one per process, shared by every call screen. It counts
// minutes and seconds from its start (minutes without an upper bound) and
// ticks once a second on the main loop; a screen that starts it while it
// runs replaces the running timer, and the counters go on being shared.

#include <functional>
#include <memory>
#include <string>

namespace lumoro {

class CallClock {
public:
    using Tick = std::function<void()>;

    // What drives the repeating tick; a test installs one it fires by hand.
    class TickSource {
    public:
        virtual ~TickSource() = default;
        virtual void stop() = 0;
    };
    using TickSourceFactory = std::function<std::unique_ptr<TickSource>(double seconds, Tick tick)>;

    static CallClock& shared();

    // Unset (the default): a repeating main-loop timer.
    void setTickSourceFactory(TickSourceFactory factory) { factory_ = std::move(factory); }

    // Schedules the tick every second (the counters are left as they are).
    void start(Tick tick);
    // Stops the timer and sets both counters to 0.
    void stop();
    bool isRunning() const { return source_ != nullptr; }

    // One second more: seconds wrap at 60 into the minutes.
    void advance();
    int minutes() const { return minutes_; }
    int seconds() const { return seconds_; }
    // "%02d:%02d" of minutes and seconds.
    std::string text() const;

private:
    TickSourceFactory factory_;
    std::unique_ptr<TickSource> source_;
    int minutes_ = 0;
    int seconds_ = 0;
};

}  // namespace lumoro
