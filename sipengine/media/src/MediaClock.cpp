#include "sipengine/media/MediaClock.h"

#include "platform/core/ThreadName.h"

namespace lumoro::media {
namespace {
constexpr int kMaxCatchUpTicks = 5;
}

MediaClock::MediaClock(unsigned frameMs, Tick tick) : frameMs_(frameMs ? frameMs : 20), tick_(std::move(tick)) {}

MediaClock::~MediaClock()
{
    stop();
}

void MediaClock::start()
{
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] { run(); });
}

void MediaClock::stop()
{
    if (!running_.exchange(false)) return;
    {
        std::lock_guard lock(mutex_);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void MediaClock::run()
{
    plat::setCurrentThreadName("mediaclock");
    const auto period = std::chrono::milliseconds(frameMs_);
    auto deadline = std::chrono::steady_clock::now() + period;
    while (running_) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, deadline, [this] { return !running_; });
        }
        if (!running_) break;
        tick_();
        ++ticks_;
        deadline += period;
        const auto now = std::chrono::steady_clock::now();
        if (now - deadline > period * kMaxCatchUpTicks) {
            skipped_ += static_cast<uint64_t>((now - deadline) / period);
            deadline = now + period;
        }
    }
}

}  // namespace lumoro::media
