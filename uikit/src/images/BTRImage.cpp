/*
 * Builds pictures that pair a still image with an optional decoded animation. The animated
 * factories make the still part first, attach the animation if there is one, then call
 * generateAnimation, which derives the frame count, loop count and animated flag from animation_.
 * Those fields are only as fresh as the last such call, so it must follow any change to
 * animation_.
 */
#include "uikit/images/BTRImage.h"

#include <fstream>
#include <iterator>

#include "foundation/images/BundleImage.h"
#include "platform/core/Bundle.h"

namespace lumoro {

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

BTRImage::BTRImage(const plat::Image& still) : plat::Image(still) {}

BTRImagePtr BTRImage::animatedImageWithData(std::string bytes) {
    auto still = plat::Image::fromData(bytes);
    if (!still) return nullptr;
    auto image = std::make_shared<BTRImage>(*still);
    // Moving bytes is possible here only because the still picture was decoded from them first.
    image->animation_ = plat::AnimatedImage::fromData(std::move(bytes));
    image->generateAnimation();
    return image;
}

BTRImagePtr BTRImage::animatedImageWithContentsOfFile(const std::filesystem::path& path) {
    return animatedImageWithData(readFile(path));
}

BTRImagePtr BTRImage::animatedImage(const std::string& name) {
    auto gif = plat::bundle::resourcePath(name, "gif");
    // A gif resource wins outright: if it fails to decode, the result is null and the named image
    // isn't tried.
    if (!gif.empty()) return animatedImageWithContentsOfFile(gif);
    auto named = imageNamed(name);
    if (!named) return nullptr;
    auto image = std::make_shared<BTRImage>(*named);
    image->generateAnimation();
    return image;
}

BTRImagePtr BTRImage::resizableImage(const std::string& name, plat::EdgeInsets capInsets) {
    auto named = imageNamed(name);
    if (!named) return nullptr;
    auto image = std::make_shared<BTRImage>(*named);
    image->setCapInsets(capInsets);
    return image;
}

void BTRImage::generateAnimation() {
    size_t frames = animation_ ? animation_->frameCount() : 0;
    // Fewer than one frame: nothing to play, the still picture shows.
    isAnimated_ = frames >= 1;
    totalImageFrames_ = frames;
    animationLoopCount_ = animation_ ? animation_->loopCount() : 0;
}

std::optional<AnimatedFrameImage> BTRImage::frameAtIndex(uint64_t index) const {
    // The index is checked before the cast to size_t, so a huge value can't be cut down to a valid
    // frame.
    if (!animation_ || index >= animation_->frameCount()) return std::nullopt;
    auto frame = animation_->frameAtIndex(size_t(index));
    if (!frame) return std::nullopt;
    return AnimatedFrameImage{frame, animation_->delayAt(size_t(index))};
}

}  // namespace lumoro
