/*
 * Plays a GIF by animating a frame index, not the pictures themselves. setGifFilePath loads the
 * source with its delays and shows frame 0, startAnimating adds a stepwise animation of the index,
 * and display reads the animated index at draw time and swaps the contents when it has changed.
 * Set the path before starting, because the animation is built from the frame count and delays
 * held at that moment.
 */
#include "media/images/GifAnimationLayer.h"

#include <cmath>

#include "media/images/DiscreteKeyframeAnimation.h"
#include "platform/core/Log.h"

namespace lumoro {

std::shared_ptr<GifAnimationLayer> GifAnimationLayer::layerWithGifFilePath(const std::filesystem::path& path) {
    auto layer = std::make_shared<GifAnimationLayer>();
    layer->setGifFilePath(path);
    return layer;
}

// Turns frame delays into start fractions plus a closing 1.0, so n delays give n + 1 times: 0.1,
// 0.3 and 0.1 s become 0, 0.2, 0.8 and 1.
std::vector<double> GifAnimationLayer::keyTimesForDurations(const std::vector<double>& durations) {
    double total = 0;
    for (double d : durations) total += d;
    std::vector<double> times;
    // The negated test also refuses a NaN total, which a plain comparison with zero would let
    // through.
    if (durations.empty() || !(total > 0)) return times;
    times.push_back(0);
    for (size_t i = 1; i < durations.size(); ++i) times.push_back(times.back() + durations[i - 1] / total);
    times.push_back(1.0);
    return times;
}

void GifAnimationLayer::setGifFilePath(const std::filesystem::path& path) {
    // The state of the earlier file is dropped first, so a path that fails to load leaves an empty
    // layer and not the old frames.
    currentIndex_ = static_cast<uint64_t>(-1);
    frameDurationArray_.clear();
    imageSource_.reset();
    numberOfFrames_ = 0;
    loopCount_ = 0;
    totalDuration_ = 0;
    gifFilePath_ = path;
    plat::AnimatedImagePtr source = plat::AnimatedImage::fromFile(path);
    const plat::Size screen = source ? source->size() : plat::Size{};
    // The limit applies to the pixel area, not to either side. A refused file then takes the
    // no-frames branch below, as if it had not loaded.
    if (source && screen.width * screen.height > kMaxScreenPixels) {
        LUM_LOG_WARN("GIF layer: %.0f x %.0f is too large to play: %s", screen.width, screen.height,
                     path.filename().string().c_str());
        source.reset();
    }
    if (source && source->frameCount() > 0) {
        imageSource_ = source;
        numberOfFrames_ = source->frameCount();
        loopCount_ = source->loopCount();
        frameDurationArray_ = source->delays();
        for (double d : frameDurationArray_) totalDuration_ += d;
    } else {
        LUM_LOG_WARN("GIF layer: no frames in %s", path.filename().string().c_str());
    }
    currentGifFrameIndex_ = 0;
    currentIndex_ = 0;
    setContents(copyImageAtFrameIndex(0));
    if (imageSource_ && imageSource_->frameCount() == 0) {
        // The first frame did not decode: the file holds nothing to play.
        imageSource_.reset();
        numberOfFrames_ = 0;
        frameDurationArray_.clear();
        totalDuration_ = 0;
    }
}

plat::AnimationValue GifAnimationLayer::customModelValue(const std::string& key) const {
    if (key == kIndexKey) return static_cast<double>(currentGifFrameIndex_);
    return std::monostate{};
}

void GifAnimationLayer::startAnimating() {
    // Removes an earlier animation first, so that calling this twice leaves a single one under
    // kAnimationKey.
    stopAnimating();
    isAnimationRunning_ = true;
    if (!imageSource_ || numberOfFrames_ == 0 || !(totalDuration_ > 0)) return;
    auto animation = std::make_shared<DiscreteKeyframeAnimation>(kIndexKey);
    std::vector<double> values;
    // One value more than there are frames, to pair with the n + 1 key times: three frames give
    // the values 0 to 3.
    for (uint64_t i = 0; i <= numberOfFrames_; ++i) values.push_back(static_cast<double>(i));
    animation->setValues(std::move(values));
    animation->setKeyTimes(keyTimesForDurations(frameDurationArray_));
    animation->setDuration(totalDuration_);
    animation->setAutoreverses(false);
    // A loop count of 0 stands for endless play, hence the infinite repeat count.
    animation->setRepeatCount(loopCount_ == 0 ? HUGE_VAL : static_cast<double>(loopCount_));
    addAnimation(animation, kAnimationKey);
}

void GifAnimationLayer::stopAnimating() {
    isAnimationRunning_ = false;
    removeAnimation(kAnimationKey);
}

void GifAnimationLayer::pauseAnimating() {
    speed_ = 0;
    paused_ = true;
}

void GifAnimationLayer::resumeAnimating() {
    speed_ = 1;
    paused_ = false;
}

// Leaves paused_ untouched, since applicationWillEnterForeground reads it to decide whether to
// start again.
void GifAnimationLayer::applicationDidEnterBackground() { speed_ = 0; }

void GifAnimationLayer::applicationWillEnterForeground() {
    speed_ = 1;
    if (!paused_) startAnimating();
}

plat::ImagePtr GifAnimationLayer::copyImageAtFrameIndex(uint64_t index) const {
    if (!imageSource_ || index >= numberOfFrames_) return nullptr;
    return imageSource_->frameAtIndex(static_cast<size_t>(index));
}

void GifAnimationLayer::display() {
    const plat::AnimationValue shown = presentationValue(kIndexKey);
    const double* value = std::get_if<double>(&shown);
    // Values that are no number or are negative are dropped before the cast, because converting a
    // double of -1 or less to an unsigned integer is undefined.
    if (!value || *value < 0) return;
    const auto index = static_cast<uint64_t>(*value);
    if (index == kNoFrame || index == currentIndex_) return;
    // Tested before currentIndex_ moves, so a frame held back while the speed is 0 is still taken
    // once the speed returns.
    if (speed_ == 0) return;
    currentIndex_ = index;
    if (visibleRect_.size.width == 0 && visibleRect_.size.height == 0) return;
    setContents(copyImageAtFrameIndex(currentIndex_));
}

// The contents are updated first, so that the base class draws the frame due now.
void GifAnimationLayer::drawContent(plat::GraphicsContext& context) {
    display();
    plat::ContentsLayer::drawContent(context);
}

}  // namespace lumoro
