#pragma once
// A progress animation in the manner of a frame ticker: it runs for a
// duration and hands each frame's linear progress (0..1) to
// setCurrentProgress on the main thread. The frame timing runs on a
// background thread of its own; each frame is handed over synchronously, so
// frames never pile up on the main queue.
#include <atomic>
#include <memory>

namespace plat {

class FrameAnimation {
public:
    FrameAnimation();
    virtual ~FrameAnimation();
    FrameAnimation(const FrameAnimation&) = delete;
    FrameAnimation& operator=(const FrameAnimation&) = delete;

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps) { frameRate_ = fps; }

    // Starts (or restarts) the ticker; call on the main thread.
    virtual void startAnimation();
    virtual void stopAnimation();
    bool isAnimating() const;

    // Runs on the main thread for every frame; the last frame has progress 1.
    virtual void setCurrentProgress(float progress) { (void)progress; }
    // Runs on the main thread after the last frame (not after a stop).
    virtual void animationDidEnd() {}

    struct Run;

private:
    double duration_ = 0.5;
    double frameRate_ = 60;
    std::shared_ptr<Run> run_;
};

}  // namespace plat
