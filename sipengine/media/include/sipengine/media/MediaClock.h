#pragma once
// The media clock: one thread that calls its tick every frame time (20 ms),
// on absolute deadlines so the rate does not drift. A tick that runs late is
// followed at once by the ones it missed, up to a few; beyond that the clock
// skips ahead rather than bursting.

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
    MediaClock(unsigned frameMs, Tick tick);
    ~MediaClock();
    MediaClock(const MediaClock&) = delete;
    MediaClock& operator=(const MediaClock&) = delete;

    void start();
    void stop();
    bool running() const { return running_; }
    uint64_t ticks() const { return ticks_; }
    uint64_t skipped() const { return skipped_; }

private:
    void run();

    unsigned frameMs_;
    Tick tick_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> ticks_{0};
    std::atomic<uint64_t> skipped_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace lumoro::media
