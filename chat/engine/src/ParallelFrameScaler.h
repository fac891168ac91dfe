// Decoded pictures scaled on worker threads while the next ones decode and
// the scaled ones encode.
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
// comes out exactly as scaled on one thread; pictures are handed back in the
// order they were given. At most `window()` pictures are held at a time: the
// caller takes the oldest out (waiting for it) before giving another.
class ParallelFrameScaler {
public:
    ParallelFrameScaler(int width, int height, AVPixelFormat format, int workers);
    ~ParallelFrameScaler();
    ParallelFrameScaler(const ParallelFrameScaler&) = delete;
    ParallelFrameScaler& operator=(const ParallelFrameScaler&) = delete;

    // Worker threads for a machine with `processors` of them: scaling is a
    // fraction of an export's work, beside decoding and encoding.
    static int workersFor(unsigned processors);

    // Keeps a reference to `decoded` for a worker; false without memory.
    bool give(const AVFrame& decoded);
    bool full() const;
    bool empty() const;
    // Waits for the oldest picture given and moves its scaled copy into
    // `scaled`; false when it could not be scaled.
    bool takeOldest(AVFrame& scaled);

private:
    struct Job;
    void work(int width, int height, AVPixelFormat format);

    mutable std::mutex mutex_;
    std::condition_variable jobGiven_;
    std::condition_variable jobDone_;
    std::deque<std::unique_ptr<Job>> jobs_;  // in the order given; the first `started_` are taken by workers
    size_t started_ = 0;
    size_t window_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace lumoro
