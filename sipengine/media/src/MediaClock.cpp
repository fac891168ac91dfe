/*
 * Runs a thread that calls the tick once per frame period while there is demand, and sleeps
 * otherwise. A spell of ticks begins with the starting hook; the idle hook follows only after
 * demand has been absent for the linger time. demandChanged() and stop() wake the thread.
 */
#include "sipengine/media/MediaClock.h"

#include "platform/core/ThreadName.h"

namespace lumoro::media {
namespace {
constexpr int kMaxCatchUpTicks = 5;
}

MediaClock::MediaClock(unsigned frameMs, Tick tick, Demand demand)
    : frameMs_(frameMs ? frameMs : 20), tick_(std::move(tick)), demand_(std::move(demand))
{
}

MediaClock::~MediaClock()
{
    stop();
}

// Call before start(): the clock thread reads these members without a lock against this write.
void MediaClock::setDemandHooks(Starting starting, Idle idle, std::chrono::milliseconds linger)
{
    starting_ = std::move(starting);
    idle_ = std::move(idle);
    linger_ = linger;
}

void MediaClock::start()
{
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] { run(); });
}

// Must not be called from a tick or hook, since the clock thread cannot join itself.
void MediaClock::stop()
{
    if (!running_.exchange(false)) return;
    {
        // Taking the lock once ensures the thread is either already waiting or will see running_
        // cleared, so the notification cannot slip between its test and its wait.
        std::lock_guard lock(mutex_);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void MediaClock::demandChanged()
{
    {
        std::lock_guard lock(mutex_);  // the thread asks the demand under it: no wake-up is lost
    }
    wake_.notify_all();
}

void MediaClock::run()
{
    plat::setCurrentThreadName("mediaclock");
    const auto period = std::chrono::milliseconds(frameMs_);
    auto deadline = std::chrono::steady_clock::now() + period;
    bool spellBegins = true;  // a demand already there at the start begins a spell too
    while (running_) {
        {
            std::unique_lock lock(mutex_);
            if (!wanted()) {
                sleepForDemand(lock);
                deadline = std::chrono::steady_clock::now();  // owes no ticks for the time asleep
                spellBegins = true;
            }
            if (spellBegins && running_) {
                spellBegins = false;
                if (!holding_ && starting_) {
                    lock.unlock();
                    const bool held = starting_();
                    lock.lock();
                    holding_ = held;
                }
            }
            wake_.wait_until(lock, deadline, [this] { return !running_; });
        }
        if (!running_) break;
        if (!wanted()) continue;  // the demand ended while the tick was awaited
        tick_();
        ++ticks_;
        deadline += period;
        const auto now = std::chrono::steady_clock::now();
        // Shorter delays are made up by back-to-back ticks. At 20 ms a deadline 130 ms past counts
        // 6 skipped ticks and restarts one period from now.
        if (now - deadline > period * kMaxCatchUpTicks) {
            skipped_ += static_cast<uint64_t>((now - deadline) / period);
            deadline = now + period;
        }
    }
}

void MediaClock::sleepForDemand(std::unique_lock<std::mutex>& lock)
{
    asleep_ = true;
    const auto demanded = [this] { return !running_ || wanted(); };
    // Demand returning within the linger time leaves holding_ set, so the starting hook is not
    // called again.
    if (holding_ && !wake_.wait_for(lock, linger_, demanded)) {
        holding_ = false;
        if (idle_) {
            lock.unlock();
            idle_();
            lock.lock();
        }
    }
    wake_.wait(lock, demanded);
    asleep_ = false;
}

}  // namespace lumoro::media
