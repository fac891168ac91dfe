// Decoded pictures scaled on worker threads between the thread that decodes
// them and the thread that encodes them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace lumoro {

// Each worker scales whole pictures with a scaler of its own, so a picture
// comes out exactly as scaled on one thread; pictures are taken out in the
// order they were given. At most `workers` times two pictures are held: the
// giver waits for room, the taker for the oldest picture's scaling.
// (The scaler's own threads split every picture into bands and wait for the
// slowest band each time: on a busy machine that was slower than one thread.)
class ParallelFrameScaler {
public:
    enum class Taken { Picture, Failed, Ended };

    ParallelFrameScaler(int width, int height, AVPixelFormat format, int workers);
    ~ParallelFrameScaler();
    ParallelFrameScaler(const ParallelFrameScaler&) = delete;
    ParallelFrameScaler& operator=(const ParallelFrameScaler&) = delete;

    // Worker threads for a machine with `processors` of them: scaling is a
    // fraction of an export's work, beside decoding and encoding.
    static int workersFor(unsigned processors);

    // Keeps a reference to `decoded` for a worker, once there is room; false
    // without memory or once the taker stopped.
    bool give(const AVFrame& decoded);
    // The giver has no more pictures: the taker gets Ended after the last.
    void finish();
    // Waits for the oldest picture given and moves its scaled copy into
    // `scaled` (Failed when it could not be scaled).
    Taken takeOldest(AVFrame& scaled);
    // The taker takes no more: a waiting or later `give` returns false.
    void stop();

private:
    struct Job;
    void work(int width, int height, AVPixelFormat format);

    std::mutex mutex_;
    std::condition_variable jobGiven_;
    std::condition_variable jobDone_;
    std::condition_variable roomMade_;
    std::deque<std::unique_ptr<Job>> jobs_;  // in the order given; the first `started_` are taken by workers
    size_t started_ = 0;
    size_t window_;
    bool finished_ = false;
    bool stopped_ = false;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace lumoro
