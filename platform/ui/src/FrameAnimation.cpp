#include "platform/ui/FrameAnimation.h"

#include <chrono>
#include <thread>

#include "platform/core/MainQueue.h"

namespace plat {

// One run of the ticker. The thread holds it; the animation drops it on
// stop, after which a frame already on its way finds `stopped` set on the
// main thread and does nothing.
struct FrameAnimation::Run {
    std::atomic<bool> stopped{false};
    FrameAnimation* owner = nullptr;  // read and cleared on the main thread only
};

FrameAnimation::FrameAnimation() = default;

FrameAnimation::~FrameAnimation() { stopAnimation(); }

void FrameAnimation::startAnimation() {
    stopAnimation();
    auto run = std::make_shared<Run>();
    run->owner = this;
    run_ = run;
    const double duration = duration_ > 0 ? duration_ : 0.5;
    const double step = 1.0 / (frameRate_ > 0 ? frameRate_ : 60);
    std::thread([run, duration, step] {
        using Clock = std::chrono::steady_clock;
        const auto begin = Clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::duration<double>(step));
            if (run->stopped) return;
            double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
            float progress = float(std::min(1.0, elapsed / duration));
            bool last = progress >= 1.0f;
            dispatchMainSync([&] {
                if (run->stopped || !run->owner) return;
                FrameAnimation* owner = run->owner;
                if (last) {
                    run->stopped = true;
                    owner->run_.reset();
                }
                owner->setCurrentProgress(progress);
                if (last) owner->animationDidEnd();
            });
            if (last) return;
        }
    }).detach();
}

void FrameAnimation::stopAnimation() {
    if (!run_) return;
    run_->stopped = true;
    run_->owner = nullptr;
    run_.reset();
}

bool FrameAnimation::isAnimating() const { return run_ != nullptr; }

}  // namespace plat
