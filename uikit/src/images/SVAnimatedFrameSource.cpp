/*
 * Adapts a decoded GIF to the frame source interface by passing calls straight on to the animated
 * image.
 */
#include "uikit/images/SVAnimatedFrameSource.h"

#include "platform/ui/AnimatedImage.h"

namespace lumoro {

namespace {

class GifFileSource : public SVAnimatedFrameSource {
public:
    explicit GifFileSource(plat::AnimatedImagePtr image) : image_(std::move(image)) {}
    plat::ImagePtr frameAtIndex(size_t index) override { return image_->frameAtIndex(index); }
    std::vector<double> delays() const override { return image_->delays(); }

private:
    plat::AnimatedImagePtr image_;
};

}  // namespace

std::shared_ptr<SVAnimatedFrameSource> SVAnimatedFrameSource::gifFile(const std::filesystem::path& path) {
    // The file is loaded when the source is made, not when the first frame is asked for.
    return std::make_shared<GifFileSource>(plat::AnimatedImage::fromFile(path));
}

}  // namespace lumoro
