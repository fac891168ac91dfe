#include "sipengine/engine/KeepAliveLoop.h"

#include <algorithm>
#include <chrono>

#include "sipengine/engine/DebugLog.h"

namespace lumoro::engine {
namespace {

class SteadyClock : public KeepAliveLoop::Clock {
public:
    int64_t nowMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t deadlineMs,
              const std::function<bool()>& done) override
    {
        if (deadlineMs == KeepAliveLoop::kNever) {
            wake.wait(lock, done);
            return;
        }
        const std::chrono::steady_clock::time_point at{std::chrono::milliseconds(deadlineMs)};
        wake.wait_until(lock, at, done);
    }
};

// Whether a tick numbered `remainder` modulo `every` lies in (after, upTo].
bool passes(int64_t after, int64_t upTo, int64_t every, int64_t remainder)
{
    const int64_t shift = every - remainder;
    return (upTo + shift) / every > (after + shift) / every;
}

}  // namespace

KeepAliveLoop::Clock& KeepAliveLoop::steadyClock()
{
    static SteadyClock* clock = new SteadyClock();
    return *clock;
}

void KeepAliveLoop::arm()
{
    std::lock_guard guard(mutex_);
    stopWanted_ = false;
}

bool KeepAliveLoop::pause(int64_t ms)
{
    std::unique_lock lock(mutex_);
    const int64_t until = clock_.nowMs() + ms;
    clock_.wait(lock, wakeUp_, until, [&] { return stopWanted_ || clock_.nowMs() >= until; });
    return !stopWanted_;
}

void KeepAliveLoop::run()
{
    const int64_t start = clock_.nowMs();
    lastAutoMs_ = start;
    countFromMs_ = start;
    lastTick_ = 0;
    videoSessions_ = 0;
    work_.begin(start);
    std::unique_lock lock(mutex_);
    while (!stopWanted_) {
        wakeWanted_ = false;
        lock.unlock();
        const int64_t next = round(clock_.nowMs());
        lock.lock();
        deadline_ = next;
        ++rounds_;
        clock_.wait(lock, wakeUp_, next, [&] { return stopWanted_ || wakeWanted_ || clock_.nowMs() >= next; });
    }
    deadline_ = kNever;
}

void KeepAliveLoop::stop()
{
    {
        std::lock_guard guard(mutex_);
        stopWanted_ = true;
    }
    wakeUp_.notify_all();
}

void KeepAliveLoop::wake()
{
    {
        std::lock_guard guard(mutex_);
        wakeWanted_ = true;
    }
    wakeUp_.notify_all();
}

void KeepAliveLoop::clockMoved()
{
    { std::lock_guard guard(mutex_); }  // the loop asks the clock under it: no move is missed
    wakeUp_.notify_all();
}

int64_t KeepAliveLoop::round(int64_t nowMs)
{
    const int64_t sinceAuto = nowMs - lastAutoMs_;
    if (sinceAuto > kAutoAfterMs && sinceAuto < kAutoUntilMs) {
        printfTrace("runKeepAliveThread, auto turn on keepaliveflag, ms: %d\n", int(sinceAuto));
        if (!work_.callLive()) work_.raiseFlag();
        lastAutoMs_ = nowMs;
    }
    if (work_.flagRaised() && work_.agentSetUp() && !work_.callLive()) work_.handleFlag();
    // The periodic conference steps restart whenever the number of video calls changes.
    const int videos = work_.videoSessions();
    if (videos != videoSessions_) {
        videoSessions_ = videos;
        countFromMs_ = nowMs;
        lastTick_ = 0;
    }
    const int64_t tick = (nowMs - countFromMs_) / kTickMs + 1;
    if (tick > lastTick_ && videos > 0) {
        if (passes(lastTick_, tick, 10, 9) && work_.followTalker()) work_.switchTalker(nowMs);
        if (passes(lastTick_, tick, 40, 19) && work_.callLive()) work_.refreshConference();
    }
    lastTick_ = std::max(lastTick_, tick);
    if (tick > 20 && work_.probing()) work_.stopProbe();
    return nextDeadline(nowMs, tick, videos);
}

int64_t KeepAliveLoop::nextDeadline(int64_t nowMs, int64_t tick, int videos)
{
    // Once the window of the automatic keep-alive has passed it never comes again.
    int64_t next = nowMs - lastAutoMs_ < kAutoUntilMs ? lastAutoMs_ + kAutoAfterMs + 1 : kNever;
    const bool ticking = videos > 0 || (tick <= 20 && work_.probing());
    if (ticking) next = std::min(next, countFromMs_ + tick * kTickMs);
    return next;
}

}  // namespace lumoro::engine
