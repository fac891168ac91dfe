/*
 * Keeps a call's time as minutes and seconds and supplies a one-second tick, from a process-wide
 * factory if one is set, else from a repeating timer. A tick only runs the caller's function; the
 * count moves in advance(). start() replaces a running source but keeps the count, while stop()
 * also sets it back to zero.
 */
#include "calls/CallClock.h"

#include <cstdio>

#include "platform/ui/Timer.h"

namespace lumoro {

namespace {

class MainLoopTick : public CallClock::TickSource {
public:
    MainLoopTick(double seconds, CallClock::Tick tick)
        : timer_(plat::Timer::scheduled(seconds, true, [tick = std::move(tick)](plat::Timer&) { tick(); })) {}
    ~MainLoopTick() override { stop(); }
    void stop() override {
        if (timer_) timer_->invalidate();
        timer_.reset();
    }

private:
    std::shared_ptr<plat::Timer> timer_;
};

// Never destroyed: a screen's clock may tick until the process ends.
CallClock::TickSourceFactory& tickSourceFactory() {
    static auto* factory = new CallClock::TickSourceFactory();
    return *factory;
}

}  // namespace

void CallClock::setTickSourceFactory(TickSourceFactory factory) { tickSourceFactory() = std::move(factory); }

CallClock::~CallClock() {
    if (source_) source_->stop();
}

void CallClock::start(Tick tick) {
    if (source_) source_->stop();
    const TickSourceFactory& factory = tickSourceFactory();
    source_ = factory ? factory(1.0, std::move(tick)) : std::make_unique<MainLoopTick>(1.0, std::move(tick));
}

void CallClock::stop() {
    if (source_) source_->stop();
    source_.reset();
    minutes_ = 0;
    seconds_ = 0;
}

void CallClock::advance() {
    if (++seconds_ >= 60) {
        seconds_ = 0;
        ++minutes_;
    }
}

// Minutes never carry into hours and two digits are only the least width: 59:59 is followed by
// 60:00, and 100 minutes read "100:00".
std::string CallClock::text() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes_, seconds_);
    return buffer;
}

}  // namespace lumoro
