/*
 * Calls a function at a fixed interval from a thread of its own, and works out the rate and the
 * first black buffer that video ports begin with. start replaces a running clock, and stop returns
 * once the thread has ended.
 */
#include "videoengine/VideoPortClock.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kLowestRenderRate = 45;

}  // namespace

PortRate portClockRate(int direction, int num, int den)
{
    // The rendering floor looks at the numerator alone: 30/1 becomes 45/1, but 30000/1001 stays,
    // giving 33366 microseconds.
    PortRate rate{num, den > 0 ? den : 1, 0};
    if ((direction & kRenderDirection) && rate.num <= kLowestRenderRate - 1) rate.num = kLowestRenderRate;
    if (rate.num <= 0) rate.num = kLowestRenderRate;
    rate.intervalUs = int64_t(rate.den) * 1000000 / rate.num;
    return rate;
}

std::vector<uint8_t> blackFrameBuffer(int width, int height, size_t frameBytes)
{
    const size_t size = std::max(3 * frameBytes, kSmallestFrameBuffer);
    vtrace(4, "pjmedia_vid_port_create, frm_buf_size: %zu", size);
    vtrace(4, "pjmedia_vid_port_create, frame buffer size: %zu", frameBytes);
    std::vector<uint8_t> buffer(size, 128);
    const size_t luma = std::min(size, size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    std::memset(buffer.data(), 0, luma);
    return buffer;
}

VideoPortClock::~VideoPortClock() { stop(); }

void VideoPortClock::start(PortRate rate, std::function<void()> tick)
{
    // Assigning over a thread that is still joinable would terminate the program.
    stop();
    tick_ = std::move(tick);
    {
        std::lock_guard guard(lock_);
        running_ = true;
    }
    vtrace(3, "video port clock at %d/%d fps, interval: %lld us", rate.num, rate.den, (long long)rate.intervalUs);
    thread_ = std::thread([this, rate] { run(rate); });
}

void VideoPortClock::stop()
{
    {
        std::lock_guard guard(lock_);
        running_ = false;
    }
    wake_.notify_all();
    // This waits for a tick in progress, so a tick must not stop its own clock.
    if (thread_.joinable()) thread_.join();
}

void VideoPortClock::run(PortRate rate)
{
    pthread_setname_np(pthread_self(), "vidportclk");
    auto next = std::chrono::steady_clock::now();
    std::unique_lock guard(lock_);
    while (running_) {
        // Deadlines advance from the previous deadline, so the time a tick takes does not add up
        // as drift.
        next += std::chrono::microseconds(rate.intervalUs);
        if (wake_.wait_until(guard, next, [this] { return !running_; })) break;
        // Released during the tick so that stop can clear running_ meanwhile.
        guard.unlock();
        ++ticks_;
        if (tick_) tick_();
        guard.lock();
        const auto now = std::chrono::steady_clock::now();
        if (now - next > std::chrono::seconds(1)) next = now;  // after a long stall, no burst of catch-up ticks
    }
}

}  // namespace lumoro::videoengine
