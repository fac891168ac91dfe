// Prints the p95 time to compose a 3 x 3 preview grid of nine 1280 x 720
// camera pictures into the 1920 x 1080 display picture (each tile filled
// keeping its aspect ratio), beside libswscale scaling the same nine
// pictures to 640 x 360 alone in the same run (target: under 10 ms a frame).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "benchsupport/Report.h"
#include "sipengine/engine/CameraComposition.h"
#include "sipengine/engine/CameraViewer.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCameras = 9;
constexpr int kFrames = 300;
constexpr int kWidth = 1280, kHeight = 720;

// One I420 picture in a single block: full-size luma, then two quarter-size chroma planes, so 1280
// x 720 takes 921600 + 2 * 230400 = 1382400 bytes. Width and height must be even for the planes to
// fill it exactly.
struct Picture {
    int width, height;
    std::vector<uint8_t> bytes;
    Picture(int w, int h, uint8_t seed) : width(w), height(h), bytes(size_t(w) * h * 3 / 2)
    {
        // The seed shifts a repeating byte pattern, so cameras seeded 0, 29, 58 and so on hold
        // different pictures.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 7 + seed) & 0xFF);
    }
    I420Planes planes()
    {
        uint8_t* y = bytes.data();
        // The planes point into bytes and copy nothing, so they hold only while bytes is neither
        // resized nor freed. At 1280 x 720, u starts at byte 921600 and v at 1152000.
        uint8_t* u = y + size_t(width) * height;
        return {y, u, u + size_t(width / 2) * (height / 2), width, height};
    }
};

// Sorts its own copy and needs at least one value. With 300 frames the index is 300 * 95 / 100 =
// 285, which leaves 14 slower frames above it.
double p95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() * 95 / 100];
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main()
{
    std::vector<Picture> cameras;
    for (int i = 0; i < kCameras; ++i) cameras.emplace_back(kWidth, kHeight, uint8_t(i * 29));
    Picture display(kViewerDisplayWidth, kViewerDisplayHeight, 0);
    std::vector<uint8_t> scaled(3771900), region(1459200);

    std::vector<double> composing;
    for (int frame = 0; frame < kFrames; ++frame) {
        // One measurement covers all nine tiles, because the target is set per displayed frame.
        const auto start = Clock::now();
        for (int k = 0; k < kCameras; ++k)
            I420ScaleKeepRatio2(cameras[size_t(k)].planes(), scaled.data(), region.data(), display.planes(),
                                viewerGridTile(kCameras, k, display.width, display.height), 1, 0, 0);
        composing.push_back(msSince(start));
    }

    // The reference: libswscale scaling the nine pictures to their tile size, nothing else.
    SwsContext* scale = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, 640, 360, AV_PIX_FMT_YUV420P,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Each camera overwrites the same tile, since only the scaling time is wanted.
    Picture tile(640, 360, 0);
    std::vector<double> scaling;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto start = Clock::now();
        for (auto& camera : cameras) {
            const I420Planes in = camera.planes();
            const I420Planes out = tile.planes();
            const uint8_t* source[3] = {in.y, in.u, in.v};
            // The planes are packed without padding, so each stride is simply the plane's width.
            const int sourceStrides[3] = {kWidth, kWidth / 2, kWidth / 2};
            uint8_t* target[3] = {out.y, out.u, out.v};
            const int targetStrides[3] = {640, 320, 320};
            sws_scale(scale, source, sourceStrides, 0, kHeight, target, targetStrides);
        }
        scaling.push_back(msSince(start));
    }
    sws_freeContext(scale);

    benchsupport::report({"sipengine.camera_grid_compose_p95", p95(composing), "ms", p95(scaling),
                          "libswscale scaling the nine 1280x720 pictures to 640x360 alone",
                          benchsupport::valueBelow(10)});
    return 0;
}
