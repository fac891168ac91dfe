// Prints, for one 1280 x 720 camera at 15 fps served over RTSP on loopback
// (the test support's RTSP camera):
//  - the median time from a frame's arrival at the camera slot's RTSP client
//    to its picture in the viewer slot's buffer, beside the median time a
//    bare H.264 decoder takes for the same stream's frames (the slot's ring
//    holds each frame until the next arrives, so one frame interval is in
//    the figure by design);
//  - the CPU the camera preview spends per second on that camera, beside
//    `ffmpeg -rtsp_transport tcp -i URL -f null -` decoding the same stream
//    for the same time (watched: ffmpeg leaves out the preview's scaling),
//    and beside ffmpeg also scaling the pictures to the preview's 1920 x 1080
//    display picture, as the preview's composition does (target: at most 1.2
//    times ffmpeg's).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/RtspCameras.h"
#include "benchsupport/ProcessCpu.h"
#include "benchsupport/Report.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/RtspSource.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeconds = 10;

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The median decode time of `frames` frames of the stream by a bare decoder.
double bareDecodeMs(const std::string& url, int frames)
{
    AVFormatContext* input = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    if (avformat_open_input(&input, url.c_str(), nullptr, &options) < 0) return -1;
    av_dict_free(&options);
    avformat_find_stream_info(input, nullptr);
    const int stream = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (stream >= 0) avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar);
    decoder->thread_count = 1;
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    std::vector<double> times;
    while (int(times.size()) < frames && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == stream) {
            const auto start = Clock::now();
            if (avcodec_send_packet(decoder, packet) >= 0) {
                while (avcodec_receive_frame(decoder, picture) >= 0) {
                    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                }
            }
        }
        av_packet_unref(packet);
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return median(times);
}

}  // namespace

int main()
{
    if (!testsupport::RtspSource::available() || !testsupport::FfmpegProcess::available()) {
        std::printf("rtsp camera bench: the GStreamer RTSP server or ffmpeg is missing\n");
        return 1;
    }
    testsupport::RtspSource::Options options;
    options.width = 1280;
    options.height = 720;
    options.framesPerSecond = 15;
    options.path = "/hd";
    testsupport::RtspSource server(options);
    if (!server.start()) {
        std::printf("rtsp camera bench: %s\n", server.error().c_str());
        return 1;
    }
    const std::string url = server.url();

    // The preview: one camera, decoded into viewer slot 0.
    reset_rtsp_camera();
    add_rtsp_camera(url.c_str());
    startOnvifPreview(nullptr, nullptr);
    const auto warmUp = Clock::now() + std::chrono::seconds(30);
    while (onvif_viewer_slot(0).pictures < 30 && Clock::now() < warmUp) sleepSeconds(0.05);
    if (onvif_viewer_slot(0).pictures < 30) {
        std::printf("rtsp camera bench: the preview decoded no pictures\n");
        return 1;
    }
    const double ownStart = benchsupport::processCpuSeconds();
    const int64_t picturesStart = onvif_viewer_slot(0).pictures;
    sleepSeconds(kSeconds);
    const double ownCpu = (benchsupport::processCpuSeconds() - ownStart) / kSeconds;
    const int64_t pictures = onvif_viewer_slot(0).pictures - picturesStart;
    const double latency = median(onvif_viewer_latencies_ms(0));
    stopOnvifPreview();
    for (int i = 0; i < 200 && getOnvifPreviewStatus(); ++i) sleepSeconds(0.05);
    reset_rtsp_camera();

    // The same stream through ffmpeg for the same time, then a bare decoder.
    testsupport::FfmpegProcess ffmpeg;
    ffmpeg.start({"-rtsp_transport", "tcp", "-i", url, "-t", std::to_string(kSeconds), "-f", "null", "-"});
    if (!ffmpeg.waitForExit(kSeconds + 30)) ffmpeg.interrupt();
    const double ffmpegCpu = ffmpeg.cpuMilliseconds() / 1000.0 / kSeconds;
    // The preview also scales every picture into its 1920 x 1080 display
    // picture: ffmpeg doing the same scaling isolates what our own code adds.
    testsupport::FfmpegProcess scaling;
    scaling.start({"-rtsp_transport", "tcp", "-i", url, "-t", std::to_string(kSeconds), "-vf",
                   "scale=1920:1080:flags=bilinear", "-f", "null", "-"});
    if (!scaling.waitForExit(kSeconds + 30)) scaling.interrupt();
    const double ffmpegScalingCpu = scaling.cpuMilliseconds() / 1000.0 / kSeconds;
    const double decodeMs = bareDecodeMs(url, 150);

    std::printf("rtsp camera 1280x720@15: %lld pictures in %d s; the slot's ring holds each frame until the next "
                "arrives (%.1f ms at 15 fps)\n",
                static_cast<long long>(pictures), kSeconds, 1000.0 / 15);
    benchsupport::report({"sipengine.rtsp_frame_to_viewer_buffer", latency, "ms", decodeMs,
                          "a bare H.264 decoder's median time per frame of the same stream", {}});
    benchsupport::report({"sipengine.rtsp_camera_cpu_720p15", ownCpu, "cpu s/s", ffmpegCpu,
                          "ffmpeg -rtsp_transport tcp -i URL -f null - for the same time", {}});
    benchsupport::report({"sipengine.rtsp_camera_cpu_720p15_beside_scaling", ownCpu, "cpu s/s", ffmpegScalingCpu,
                          "ffmpeg decoding the same stream and scaling it to 1920 x 1080 (bilinear) for the same time",
                          benchsupport::ratioAtMost(1.2)});
    return 0;
}
