#pragma once
// The media clock: one thread that calls its tick every frame time (20 ms),
// on absolute deadlines so the rate does not drift. A tick that runs late is
// followed at once by the ones it missed, up to a few; beyond that the clock
// skips ahead rather than bursting.
//
// A clock given a demand ticks only while the demand holds: without it the
// thread sleeps with no timer until `demandChanged` finds it holding again,
// and the first tick then comes at once.
//
// Hooks around the demand (`setDemandHooks`) run on the clock's thread:
// `starting` before the first tick of a spell of demand, answering whether
// it now holds something; what it holds is let go by `idle` once the demand
// has been gone for the linger time (a spell that begins before then keeps
// it, and one after a `starting` that held nothing tries again). The media
// core opens and closes the sound device with them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lumoro::media {

class MediaClock {
public:
    using Tick = std::function<void()>;
    // Whether ticks are wanted now; cheap, called on the clock's thread.
    using Demand = std::function<bool()>;
    MediaClock(unsigned frameMs, Tick tick, Demand demand = {});
    ~MediaClock();
    MediaClock(const MediaClock&) = delete;
    MediaClock& operator=(const MediaClock&) = delete;

    using Starting = std::function<bool()>;
    using Idle = std::function<void()>;
    // Before `start`.
    void setDemandHooks(Starting starting, Idle idle, std::chrono::milliseconds linger);
    void start();
    void stop();
    // Wakes a clock sleeping for want of demand to ask the demand again.
    void demandChanged();
    bool running() const { return running_; }
    // Started, and sleeping for want of demand.
    bool asleep() const { return asleep_; }
    uint64_t ticks() const { return ticks_; }
    uint64_t skipped() const { return skipped_; }

private:
    void run();
    bool wanted() const { return !demand_ || demand_(); }
    void sleepForDemand(std::unique_lock<std::mutex>& lock);

    unsigned frameMs_;
    Tick tick_;
    Demand demand_;
    Starting starting_;
    Idle idle_;
    std::chrono::milliseconds linger_{0};
    bool holding_ = false;  // what `starting` took is not let go yet
    std::atomic<bool> running_{false};
    std::atomic<bool> asleep_{false};
    std::atomic<uint64_t> ticks_{0};
    std::atomic<uint64_t> skipped_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace lumoro::media
