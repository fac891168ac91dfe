/*
 * Plays an animation from textures, one for each frame, with a duration kept beside each. Creation
 * either uploads the whole set or returns null, and the destructor gives the textures back. The
 * caller advances time with animate() and draws a frame by index with drawFrame(), so drawing does
 * not move the animation.
 */
#include "chat/ui/messagecells/OVGLGif.h"

#include <cmath>

#include "platform/core/Log.h"

namespace lumoro {

std::unique_ptr<OVGLGif> OVGLGif::initWithImage(const plat::AnimatedImagePtr& image,
                                                std::shared_ptr<GifTextures> textures) {
    if (!image || image->frameCount() == 0) {
        LUM_LOG_WARN("%s [Line %d] Unable to load image named: %s", __func__, __LINE__, image ? "(no frames)" : "(none)");
        return nullptr;
    }
    std::vector<plat::ImagePtr> frames;
    std::vector<float> durations;
    // The list of delays, not frameCount(), decides how many frames are decoded. An empty list
    // gives no frames, which initWithFrames() refuses.
    const std::vector<double> delays = image->delays();
    for (size_t i = 0; i < delays.size(); ++i) {
        plat::ImagePtr frame = image->frameAtIndex(i);
        if (!frame) {
            LUM_LOG_WARN("%s [Line %d] frame %zu of the animation cannot be decoded", __func__, __LINE__, i);
            return nullptr;
        }
        frames.push_back(std::move(frame));
        durations.push_back(float(delays[i]));
    }
    return initWithFrames(frames, durations, std::move(textures));
}

std::unique_ptr<OVGLGif> OVGLGif::initWithFrames(const std::vector<plat::ImagePtr>& frames,
                                                 const std::vector<float>& durations,
                                                 std::shared_ptr<GifTextures> textures) {
    if (!textures || frames.empty() || frames.size() != durations.size() || !frames.front()) return nullptr;
    std::unique_ptr<OVGLGif> gif(new OVGLGif());
    gif->textures_ = std::move(textures);
    // The first frame sets the size at which drawFrame() draws each of them.
    gif->size_ = {double(frames.front()->pixelWidth()), double(frames.front()->pixelHeight())};
    for (size_t i = 0; i < frames.size(); ++i) {
        // A texture of 0 means the upload failed. Returning then destroys gif, whose destructor
        // removes the textures already in gifFrames_, so a half-loaded animation leaves none
        // behind.
        const uint32_t texture = frames[i] ? gif->textures_->upload(*frames[i]) : 0;
        if (texture == 0) {
            LUM_LOG_WARN("%s [Line %d] -textureFromView: frame %zu cannot be uploaded", __func__, __LINE__, i);
            return nullptr;
        }
        gif->gifFrames_.push_back(texture);
        // A negative or not-a-number duration counts as none.
        const float duration = std::isfinite(durations[i]) && durations[i] > 0 ? durations[i] : 0.0f;
        gif->frameTimes_.push_back(duration);
        gif->totalTime_ += duration;
    }
    return gif;
}

OVGLGif::~OVGLGif() {
    for (uint32_t texture : gifFrames_) textures_->remove(texture);
}

void OVGLGif::drawFrame(int32_t frame, plat::Point at) {
    if (frame < 0 || frame >= numFrames()) return;
    textures_->drawQuad(gifFrames_[size_t(frame)], at, size_);
}

void OVGLGif::animate(float elapsed) {
    if (gifFrames_.empty() || !std::isfinite(elapsed) || elapsed < 0) return;
    const int32_t count = numFrames();
    // With no durations at all, each call steps one frame. The loop below would never end in this
    // case, as it passes over frames of length 0.
    if (totalTime_ <= 0) {
        currentFrame_ = (currentFrame_ + 1) % count;
        return;
    }
    // Only a tenth of elapsed is counted. With frame times 0.1 and 0.2, starting at frame 0 with
    // nothing accumulated, animate(1.5) adds 0.15; the loop takes off 0.1 and stops on frame 1
    // with 0.05 left.
    timeDuration_ += elapsed / 10;
    // Whole rounds end on the frame they began on.
    if (timeDuration_ > totalTime_) timeDuration_ = std::fmod(timeDuration_, totalTime_);
    while (timeDuration_ > frameTimes_[size_t(currentFrame_)] || frameTimes_[size_t(currentFrame_)] == 0) {
        timeDuration_ -= frameTimes_[size_t(currentFrame_)];
        currentFrame_ = (currentFrame_ + 1) % count;
    }
}

}  // namespace lumoro
