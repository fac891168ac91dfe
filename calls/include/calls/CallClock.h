#pragma once
// A call screen's clock: each screen has its own, so with two calls up each
// window shows its own call's time. It counts minutes and seconds from its
// start (minutes without an upper bound) and ticks once a second on the
// main loop; started again while it runs, it replaces its timer and goes on
// counting.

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

    // What drives every clock's tick; unset (the default): a repeating main-loop timer.
    static void setTickSourceFactory(TickSourceFactory factory);

    CallClock() = default;
    ~CallClock();
    CallClock(const CallClock&) = delete;
    CallClock& operator=(const CallClock&) = delete;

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
    std::unique_ptr<TickSource> source_;
    int minutes_ = 0;
    int seconds_ = 0;
};

}  // namespace lumoro
