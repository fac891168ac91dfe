#pragma once
// The frames of an animated image held as textures of a drawing surface,
// with the frame to draw now and the time spent on it. `animate` advances
// by a tenth of the value it is given; a frame is left only once more than
// its duration has passed on it. Frames of no duration are passed at once;
// when every frame has none, each call moves one frame on, so the
// animation neither stalls nor spins.

#include <cstdint>
#include <memory>
#include <vector>

#include "chat/ui/messagecells/GifTextures.h"
#include "platform/ui/AnimatedImage.h"

namespace lumoro {

class OVGLGif {
public:
    // Every frame of the image uploaded in order; none (with a log line) for
    // no image, an image without frames or a frame the surface refuses.
    static std::unique_ptr<OVGLGif> initWithImage(const plat::AnimatedImagePtr& image,
                                                  std::shared_ptr<GifTextures> textures);
    // The frames and their durations in seconds, as given.
    static std::unique_ptr<OVGLGif> initWithFrames(const std::vector<plat::ImagePtr>& frames,
                                                   const std::vector<float>& durations,
                                                   std::shared_ptr<GifTextures> textures);
    ~OVGLGif();
    OVGLGif(const OVGLGif&) = delete;
    OVGLGif& operator=(const OVGLGif&) = delete;

    int32_t numFrames() const { return int32_t(gifFrames_.size()); }
    // Pixels of the first frame.
    plat::Size size() const { return size_; }
    int32_t currentFrame() const { return currentFrame_; }
    float timeDuration() const { return timeDuration_; }
    const std::vector<float>& frameTimes() const { return frameTimes_; }

    void drawFrame(int32_t frame, plat::Point at);
    void drawAt(plat::Point at) { drawFrame(currentFrame_, at); }
    void animate(float elapsed);

private:
    OVGLGif() = default;

    std::shared_ptr<GifTextures> textures_;
    plat::Size size_;
    std::vector<uint32_t> gifFrames_;
    std::vector<float> frameTimes_;
    float totalTime_ = 0;
    int32_t currentFrame_ = 0;
    float timeDuration_ = 0;
};

}  // namespace lumoro
