// Prints, for nine 1280 x 720 cameras at 15 fps served over RTSP on loopback
// (the test support's RTSP camera) and shown by the camera preview in its
// 3 x 3 grid, the CPU the preview spends per second on the nine (RTSP
// clients, decoding, the grid's composition), beside nine
// `ffmpeg -threads 1 -rtsp_transport tcp -i URL -f null -` decoding the same
// nine streams for the same time, side by side (target: at most 1.3 times
// theirs together). Without a display the grid is composed but drawn nowhere.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/ProcessCpu.h"
#include "benchsupport/Report.h"
#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/RtspCameras.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/RtspSource.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCameras = 9;
constexpr int kSeconds = 10;
constexpr int kWarmPictures = 30;

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool everyCameraDecoded(int64_t pictures)
{
    for (int i = 0; i < kCameras; ++i)
        if (onvif_viewer_slot(i).pictures < pictures) return false;
    return true;
}

}  // namespace

int main()
{
    if (!testsupport::RtspSource::available() || !testsupport::FfmpegProcess::available()) {
        std::printf("camera grid bench: the GStreamer RTSP server or ffmpeg is missing\n");
        return 1;
    }
    std::vector<std::unique_ptr<testsupport::RtspSource>> servers;
    for (int i = 0; i < kCameras; ++i) {
        testsupport::RtspSource::Options options;
        options.width = 1280;
        options.height = 720;
        options.framesPerSecond = 15;
        options.path = "/grid" + std::to_string(i);
        servers.push_back(std::make_unique<testsupport::RtspSource>(options));
        if (!servers.back()->start()) {
            std::printf("camera grid bench: camera %d: %s\n", i, servers.back()->error().c_str());
            return 1;
        }
    }

    // The preview: nine cameras in viewer slots 0 to 8, the 3 x 3 grid.
    reset_rtsp_camera();
    for (const auto& server : servers) add_rtsp_camera(server->url().c_str());
    startOnvifPreview(nullptr, nullptr);
    set_onvif_preview_show_camera(-1);
    const auto warmUp = Clock::now() + std::chrono::seconds(60);
    while (!everyCameraDecoded(kWarmPictures) && Clock::now() < warmUp) pause(0.05);
    if (!everyCameraDecoded(kWarmPictures)) {
        std::printf("camera grid bench: not every camera reached the preview\n");
        return 1;
    }
    int64_t picturesBefore = 0;
    for (int i = 0; i < kCameras; ++i) picturesBefore += onvif_viewer_slot(i).pictures;
    const int64_t compositionsBefore = onvif_viewer_compositions();
    const double ownStart = benchsupport::processCpuSeconds();
    pause(kSeconds);
    const double ownCpu = (benchsupport::processCpuSeconds() - ownStart) / kSeconds;
    int64_t pictures = -picturesBefore;
    for (int i = 0; i < kCameras; ++i) pictures += onvif_viewer_slot(i).pictures;
    const int64_t compositions = onvif_viewer_compositions() - compositionsBefore;
    stopOnvifPreview();
    for (int i = 0; i < 200 && getOnvifPreviewStatus(); ++i) pause(0.05);
    reset_rtsp_camera();

    // The same nine streams through nine single-threaded ffmpeg decoders at once.
    std::vector<std::unique_ptr<testsupport::FfmpegProcess>> decoders;
    for (const auto& server : servers) {
        decoders.push_back(std::make_unique<testsupport::FfmpegProcess>());
        decoders.back()->start({"-threads", "1", "-rtsp_transport", "tcp", "-i", server->url(), "-t",
                                std::to_string(kSeconds), "-f", "null", "-"});
    }
    double ffmpegCpu = 0;
    for (auto& decoder : decoders) {
        if (!decoder->waitForExit(kSeconds + 30)) decoder->interrupt();
        ffmpegCpu += decoder->cpuMilliseconds() / 1000.0 / kSeconds;
    }

    std::printf("camera grid 9 x 1280x720@15: %lld pictures decoded and %lld grids composed in %d s\n",
                static_cast<long long>(pictures), static_cast<long long>(compositions), kSeconds);
    benchsupport::report({"sipengine.camera_grid_cpu_9x720p15", ownCpu, "cpu s/s", ffmpegCpu,
                          "nine ffmpeg -threads 1 -rtsp_transport tcp -i URL -f null - for the same time",
                          benchsupport::ratioAtMost(1.3)});
    return 0;
}
