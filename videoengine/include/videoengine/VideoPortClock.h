#pragma once
// The clock of a video port: the thread that ticks a port that its device
// does not drive (thread "vidportclk"). A rendering port runs at 45 frames a
// second at least, so the composed picture is shown as soon as it is made;
// its frame buffer holds three device frames but at least one 1920 x 1088
// picture, and starts black.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumoro::videoengine {

inline constexpr int kRenderDirection = 2;
inline constexpr int kEncodeDirection = 1;
inline constexpr size_t kSmallestFrameBuffer = 3133440;

struct PortRate {
    int num = 0, den = 1;
    int64_t intervalUs = 0;
};
// The rate a port opens its clock at: a render port asked 44 frames a second or fewer gets 45.
PortRate portClockRate(int direction, int num, int den);
// The port's frame buffer for a device frame of `frameBytes`: 3 frames, at least 3,133,440 bytes,
// all 128 with the first width x height bytes 0 (a black I420 picture).
std::vector<uint8_t> blackFrameBuffer(int width, int height, size_t frameBytes);

class VideoPortClock {
public:
    ~VideoPortClock();
    void start(PortRate rate, std::function<void()> tick);
    void stop();
    uint64_t ticks() const { return ticks_; }

private:
    void run(PortRate rate);
    std::function<void()> tick_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool running_ = false;
    std::atomic<uint64_t> ticks_{0};
    std::thread thread_;
};

}  // namespace lumoro::videoengine
