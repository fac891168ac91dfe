#include "monitoring/RTScreenRecorder.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/PixelImages.h"

namespace lumoro {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr double kJpegQuality = 0.5;

// Half the picture in each direction, each pixel the mean of its 2 x 2 block.
std::vector<uint8_t> halfSize(const plat::DesktopPicture& picture, unsigned& width, unsigned& height)
{
    width = picture.width / 2;
    height = picture.height / 2;
    std::vector<uint8_t> half(size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* top = picture.pixels.data() + size_t(2 * y) * picture.stride;
        const uint8_t* bottom = top + picture.stride;
        uint8_t* out = half.data() + size_t(y) * width * 4;
        for (unsigned x = 0; x < width; ++x)
            for (unsigned c = 0; c < 4; ++c)
                out[x * 4 + c] = uint8_t((top[8 * x + c] + top[8 * x + 4 + c] + bottom[8 * x + c] +
                                          bottom[8 * x + 4 + c] + 2) / 4);
    }
    return half;
}

}  // namespace

RTScreenRecorder::RTScreenRecorder(FrameCallback callBack, std::shared_ptr<plat::DesktopSources> desktop)
    : callBack_(std::move(callBack)), desktop_(desktop ? std::move(desktop) : plat::DesktopSources::standard())
{
}

RTScreenRecorder::~RTScreenRecorder() { stopRecording(); }

bool RTScreenRecorder::startRecording()
{
    if (!timer_) timer_ = plat::Timer::scheduled(kFrameInterval, true, [this](plat::Timer&) { captureOnce(); });
    recording_ = true;
    return true;
}

bool RTScreenRecorder::stopRecording()
{
    if (timer_) timer_->invalidate();
    timer_.reset();
    // The next frame after a stop is not compared with the one before it.
    lastFrameData_.clear();
    recording_ = false;
    return true;
}

plat::Rect RTScreenRecorder::screenRect()
{
    const auto screens = desktop_ ? desktop_->screens() : std::vector<plat::DesktopSource>{};
    return screens.empty() ? plat::Rect{} : screens.front().bounds;
}

bool RTScreenRecorder::captureOnce()
{
    const auto screens = desktop_ ? desktop_->screens() : std::vector<plat::DesktopSource>{};
    if (screens.empty()) return false;
    const std::optional<plat::DesktopPicture> picture = desktop_->capture(screens.front());
    if (!picture || picture->width < 2 || picture->height < 2) {
        LUM_LOG_WARN("Error at capturing the screen");
        return false;
    }
    unsigned width = 0, height = 0;
    const std::vector<uint8_t> half = halfSize(*picture, width, height);
    const plat::ImagePtr image = plat::imageFromPremultipliedBgra(half.data(), int(width), int(height), int(width * 4));
    const std::string jpeg = image ? plat::jpegData(*image, kJpegQuality) : std::string();
    if (jpeg.empty()) {
        LUM_LOG_WARN("Error at encoding the screen frame");
        return false;
    }
    if (jpeg == lastFrameData_) {
        LUM_LOG_INFO("Duplicate frame");
        ++duplicates_;
        return false;
    }
    lastFrameData_ = jpeg;
    if (callBack_) {
        FrameCallback callBack = callBack_;
        plat::runOnMainQueue([callBack, jpeg] { callBack(jpeg); });
    }
    return true;
}

}  // namespace lumoro
