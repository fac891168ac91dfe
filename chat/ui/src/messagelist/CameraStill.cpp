#include "chat/ui/messagelist/CameraStill.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Image.h"
#include "sipengine/video/CaptureDevice.h"

namespace lumoro {

namespace {

uint8_t clampedByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// The frame as a binary PPM, sampled down to fit the largest side.
std::string fittedPortablePixmap(const video::VideoFrame& frame) {
    const double factor = std::min(1.0, double(CameraStill::kLargestSide) / std::max(frame.width, frame.height));
    const int width = std::max(1, int(frame.width * factor)), height = std::max(1, int(frame.height * factor));
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const size_t header = ppm.size();
    ppm.resize(header + size_t(width) * height * 3);
    uint8_t* out = reinterpret_cast<uint8_t*>(ppm.data() + header);
    for (int row = 0; row < height; ++row) {
        const int sy = std::min(frame.height - 1, int(row / factor));
        for (int col = 0; col < width; ++col) {
            const int sx = std::min(frame.width - 1, int(col / factor));
            const double y = frame.y()[size_t(sy) * frame.width + sx];
            const size_t chroma = size_t(sy / 2) * (frame.width / 2) + sx / 2;
            const double u = frame.u()[chroma] - 128.0, v = frame.v()[chroma] - 128.0;
            *out++ = clampedByte(y + 1.402 * v);
            *out++ = clampedByte(y - 0.344 * u - 0.714 * v);
            *out++ = clampedByte(y + 1.772 * u);
        }
    }
    return ppm;
}

// The device of a still being taken, checked every 50 ms until its one
// picture is out; a camera that stalls is given ten seconds. Only the
// pending check holds it, so a check dropped with the main queue at the
// end frees it.
struct StillWatch {
    std::shared_ptr<video::CaptureDevice> device;
    int checks;
};

void stopWhenDone(std::shared_ptr<StillWatch> watch) {
    if (!watch->device->finished() && ++watch->checks < 200) {
        plat::dispatchMainAfter(0.05, [watch] { stopWhenDone(watch); });
        return;
    }
    watch->device->stop();
}

}  // namespace

bool CameraStill::available() { return video::CameraCatalog::defaultCamera() >= 0; }

bool CameraStill::take(Done done) {
    const auto camera = video::CameraCatalog::find(video::CameraCatalog::defaultCamera());
    if (!camera) {
        LUM_LOG_INFO("no camera for a still picture");
        return false;
    }
    video::CaptureFormat format;
    format.paced = false;
    format.maxFrames = 1;
    auto device = std::make_shared<video::CaptureDevice>(*camera, format);
    auto taken = std::make_shared<std::atomic<bool>>(false);
    std::string error;
    const bool started = device->start(
        [device = std::weak_ptr<video::CaptureDevice>(device), taken, done](video::VideoFrame&& frame) {
            if (!frame.valid() || taken->exchange(true)) return;
            std::string ppm = fittedPortablePixmap(frame);
            plat::dispatchMain([ppm = std::move(ppm), done] {
                plat::ImagePtr still = plat::Image::fromData(ppm);
                done(still ? std::optional<std::string>(still->pngData()) : std::nullopt);
            });
        },
        error);
    if (!started) {
        LUM_LOG_ERROR("the camera gives no still: %s", error.c_str());
        return false;
    }
    // The device stops on the main thread once its one picture is out (its
    // own thread cannot join itself).
    stopWhenDone(std::make_shared<StillWatch>(StillWatch{device, 0}));
    return true;
}

}  // namespace lumoro
