#pragma once
// The resizable image kind of the image views: an image with cap insets that
// mark a stretchable centre, which may also carry an animation (a GIF).
//
// The image itself is the still picture (the first frame). The frames of an
// animation are decoded one at a time when they are asked for; nothing is
// decoded up front.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimatedImage.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "uikit/images/AnimatedFrameImage.h"

namespace lumoro {

class BTRImage;
using BTRImagePtr = std::shared_ptr<BTRImage>;

class BTRImage : public plat::Image {
public:
    // A copy of `still` with no insets and no animation.
    explicit BTRImage(const plat::Image& still);

    // The named image of the bundle ("<name>.gif", else the named PNG) with
    // its animation read; none when there is no such image.
    static BTRImagePtr animatedImage(const std::string& name);
    // The same from the bytes of a file or a download; none when they hold no
    // picture at all.
    static BTRImagePtr animatedImageWithData(std::string bytes);
    static BTRImagePtr animatedImageWithContentsOfFile(const std::filesystem::path& path);
    // The named image with cap insets and no frame data; none when missing.
    static BTRImagePtr resizableImage(const std::string& name, plat::EdgeInsets capInsets);

    plat::EdgeInsets capInsets() const { return capInsets_; }
    void setCapInsets(plat::EdgeInsets insets) { capInsets_ = insets; }

    // Reads the frame list of the image's animation, when it has one. An
    // image with no frames at all stays a still image (not animated).
    void generateAnimation();

    bool isAnimated() const { return isAnimated_; }
    uint64_t totalImageFrames() const { return totalImageFrames_; }
    // The file's loop count; playback ignores it and loops without end.
    uint64_t animationLoopCount() const { return animationLoopCount_; }
    // The frame at `index`, decoded now; none beyond the frames or when the
    // frame does not decode.
    std::optional<AnimatedFrameImage> frameAtIndex(uint64_t index) const;
    const plat::AnimatedImagePtr& animation() const { return animation_; }

private:
    plat::EdgeInsets capInsets_;
    plat::AnimatedImagePtr animation_;
    bool isAnimated_ = false;
    uint64_t totalImageFrames_ = 0;
    uint64_t animationLoopCount_ = 0;
};

}  // namespace lumoro
