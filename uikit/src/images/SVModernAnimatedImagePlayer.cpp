#include "uikit/images/SVModernAnimatedImagePlayer.h"

#include "foundation/SVTimerTarget.h"

namespace lumoro {

struct SVModernAnimatedImagePlayer::Poll {
    std::shared_ptr<SVTimerTarget::MainThreadTimer> timer;
};

std::shared_ptr<SVModernAnimatedImagePlayer> SVModernAnimatedImagePlayer::initWithSize(
    plat::Size, const std::filesystem::path& path) {
    return initWithSource(SVAnimatedFrameSource::gifFile(path));
}

std::shared_ptr<SVModernAnimatedImagePlayer> SVModernAnimatedImagePlayer::initWithSource(
    std::shared_ptr<SVAnimatedFrameSource> source) {
    return std::make_shared<SVModernAnimatedImagePlayer>(std::move(source));
}

SVModernAnimatedImagePlayer::SVModernAnimatedImagePlayer(std::shared_ptr<SVAnimatedFrameSource> source)
    : image_(std::move(source)) {}

SVModernAnimatedImagePlayer::~SVModernAnimatedImagePlayer() { dropTimer(); }

void SVModernAnimatedImagePlayer::dropTimer() {
    if (timer_ && timer_->timer) timer_->timer->invalidate();
    timer_.reset();
}

bool SVModernAnimatedImagePlayer::hasPendingPoll() const { return timer_ && timer_->timer && timer_->timer->isValid(); }

void SVModernAnimatedImagePlayer::play() {
    dropTimer();
    isPlaying_ = true;
    pollNextFrame();
}

void SVModernAnimatedImagePlayer::pause() {
    dropTimer();
    isPlaying_ = false;
}

void SVModernAnimatedImagePlayer::stop() {
    dropTimer();
    currentFrame_ = 0;
    isPlaying_ = false;
}

void SVModernAnimatedImagePlayer::pollNextFrame() {
    if (!image_) return;
    std::vector<double> delays = image_->delays();
    int64_t count = int64_t(delays.size());
    plat::ImagePtr frame = image_->frameAtIndex(size_t(currentFrame_));
    if (frame) {
        ++currentFrame_;
        if (currentFrame_ >= count) currentFrame_ = 0;
    }
    // The next poll is set before the frame is handed on, so a callback that
    // pauses or stops the player ends it.
    dropTimer();
    if (currentFrame_ < count) {
        double interval = frame ? delays[size_t(currentFrame_)] : kNotDecodedRetryInterval;
        timer_ = std::make_unique<Poll>();
        timer_->timer = SVTimerTarget::scheduledMainThreadTimerWithTarget(
            shared_from_this(), &SVModernAnimatedImagePlayer::pollNextFrame, interval, false);
    }
    if (frame && frameReady_) frameReady_(frame);
}

}  // namespace lumoro
