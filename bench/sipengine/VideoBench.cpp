// sipengine_video_bench: figures of the video path, each beside a reference
// measured in the same run.
//
// 1. 300 raw 1280x720 frames (15 fps) through the hardware-encoding bridge
//    and its encoder, beside ffmpeg's libx264 encoding the same 291 frames
//    the bridge encodes, with the same settings and time base (one frame
//    per millisecond): CPU per frame and kbit/s at 15 fps.
// 2. Glass-to-glass at 720p15 between two of our streams on loopback: each
//    captured picture carries its capture time as a bar code, read back
//    from the decoded picture handed to the far renderer.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "sipengine/video/CaptureDevice.h"
#include "sipengine/video/HardwareEncodingBridge.h"
#include "sipengine/video/VideoStream.h"
#include "testsupport/FfmpegProcess.h"

using namespace lumoro::video;

namespace {

// The width is exactly 32 bar code blocks of 40 pixels, so a narrower picture could not carry the
// stamp.
constexpr int kWidth = 1280, kHeight = 720, kFrames = 300;

// Collects the synthetic pattern before anything is timed, so making the pictures costs neither
// encoder. Returns an empty list if the device does not start; main() also refuses any other count
// than it asked for.
std::vector<VideoFrame> patternFrames(int count)
{
    CameraInfo camera{0, "pattern", "testsrc2=size=1280x720:rate=15", true};
    CaptureFormat format{kWidth, kHeight, 15, false, count};
    std::mutex lock;
    std::vector<VideoFrame> frames;
    CaptureDevice device(camera, format);
    std::string error;
    if (!device.start([&](VideoFrame&& f) {
            std::lock_guard g(lock);
            frames.push_back(std::move(f));
        }, error)) {
        std::fprintf(stderr, "pattern: %s\n", error.c_str());
        return {};
    }
    while (!device.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device.stop();
    return frames;
}

// Covers the calling thread alone: CPU spent on other threads does not appear in the figure.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Counts the encoded bytes and drops the data, so no file writing enters the bridge's CPU time.
struct Sink : EncodedFrameSink {
    size_t bytes = 0;
    void putEncodedFrame(const uint8_t*, size_t length) override { bytes += length; }
};

// `ok` starts false, so an early `return {}` reads as a failed run.
struct Encoded {
    double cpuMs = 0;
    size_t bytes = 0;
    bool ok = false;
};

Encoded bridgeRun(const std::vector<VideoFrame>& frames)
{
    Sink sink;
    HardwareEncodingBridge bridge(&sink);
    bridge.initH264Encoder(kWidth, kHeight);
    // Set-up is left out of the CPU time, but closing the encoder is in it: both the time and the
    // byte count are read after that call.
    const double start = threadCpuMs();
    for (const auto& f : frames) bridge.encodeAvc(f.data.data(), kWidth, kHeight, int32_t(f.data.size()));
    bridge.destoryH264Encoder();
    return {threadCpuMs() - start, sink.bytes, true};
}

// ffmpeg reading raw frames on its standard input; CPU from its rusage.
Encoded ffmpegRun(const std::vector<VideoFrame>& frames, const std::filesystem::path& out)
{
    int pipeFds[2];
    // Close-on-exec keeps the write end out of ffmpeg. If the child held a copy, it would never
    // see the end of its own input.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    H264EncoderSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.bitRate = H264HwEncoderImpl::baseRateFor(kWidth);
    testsupport::FfmpegProcess ffmpeg;
    // At 1000 frames per second the timestamps are one millisecond apart, as on the bridge's side.
    // Rate, preset and x264 parameters come from the engine's own settings, so that the comparison
    // is between like encoders.
    const bool started = ffmpeg.start({"-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1280x720",
                                       "-framerate", "1000", "-i", "-", "-c:v", "libx264", "-preset", settings.preset,
                                       "-profile:v", "high", "-level", "5.2", "-b:v", std::to_string(settings.bitRate),
                                       "-g", "120", "-bf", "0", "-threads", "1", "-forced-idr", "1", "-x264-params",
                                       H264Encoder::x264Params(settings), "-f", "h264", out.string()},
                                      "ffmpeg", pipeFds[0]);
    ::close(pipeFds[0]);
    if (!started) {
        ::close(pipeFds[1]);
        std::printf("ffmpeg: %s\n", ffmpeg.error().c_str());
        return {};
    }
    // The bridge's encoder skips the first nine frames after set-up: ffmpeg gets the rest.
    for (size_t i = 9; i < frames.size(); ++i) {
        const auto& data = frames[i].data;
        size_t written = 0;
        // A frame is 1280 x 720 x 1.5 = 1,382,400 bytes, more than a pipe normally holds, so one
        // write may take just part of it.
        while (written < data.size()) {
            const ssize_t n = ::write(pipeFds[1], data.data() + written, data.size() - written);
            if (n <= 0) break;
            written += size_t(n);
        }
    }
    ::close(pipeFds[1]);
    Encoded e;
    // Closing the write end above ended ffmpeg's input, which lets it finish the file and exit.
    // Its CPU time and file size are read after this wait.
    e.ok = ffmpeg.waitForExit(120) && ffmpeg.exitStatus() == 0;
    e.cpuMs = ffmpeg.cpuMilliseconds();
    std::error_code ignored;
    e.bytes = size_t(std::filesystem::file_size(out, ignored));
    return e;
}

// 32 blocks of 40x40 in the top rows carry the low 32 bits of a millisecond time.
void stampBarCode(VideoFrame& frame, uint32_t ms)
{
    for (int bit = 0; bit < 32; ++bit) {
        // 235 and 16 are white and black in video-range luma, far enough apart to survive
        // compression. For ms = 5, binary 101, blocks 0 and 2 are bright and the rest dark.
        const uint8_t level = (ms >> bit) & 1 ? 235 : 16;
        for (int y = 0; y < 40; ++y)
            std::fill_n(frame.y() + size_t(y) * frame.width + bit * 40, 40, level);
    }
}

// Reverses stampBarCode. There is no checksum: any picture that is large enough gives a number.
bool readBarCode(const VideoFrame& frame, uint32_t& ms)
{
    if (frame.width < 1280 || frame.height < 40) return false;
    ms = 0;
    for (int bit = 0; bit < 32; ++bit) {
        int sum = 0;
        // Averages the middle 20 x 20 = 400 pixels of each block, since compression smears the
        // edges into the neighbours. The threshold of 128 lies about halfway between 16 and 235.
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x) sum += frame.y()[size_t(y) * frame.width + bit * 40 + x];
        if (sum / 400 > 128) ms |= 1u << bit;
    }
    return true;
}

std::shared_ptr<lumoro::media::RtpSession> session()
{
    auto rtp = std::make_shared<lumoro::media::RtpSession>();
    std::string error;
    rtp->open("127.0.0.1", 0, 0, error);
    return rtp;
}

// Needs at least one frame, because the send loop takes its index modulo the count. Stamping and
// reading use the same clock in the same process, so the difference is a true delay.
void glassToGlass(const std::vector<VideoFrame>& frames)
{
    auto rtpA = session(), rtpB = session();
    // Media flows one way, from a to b, so just the sending side is given a remote address.
    rtpA->setRemote(rtpB->localRtp(), rtpB->localRtcp());
    VideoStreamConfig send;
    send.receive = false;
    send.encoder = {kWidth, kHeight, 1500000, 120, 15};
    VideoStreamConfig receive;
    receive.send = false;
    std::string error;
    auto a = VideoStream::create(send, rtpA, error);
    auto b = VideoStream::create(receive, rtpB, error);
    if (!a || !b) {
        std::printf("glass-to-glass: %s\n", error.c_str());
        return;
    }
    std::mutex lock;
    std::vector<double> latencies;
    // Set before the streams start, so that early pictures are measured too.
    b->setPictureTap([&](const VideoFrame& picture) {
        uint32_t stamped = 0;
        if (!readBarCode(picture, stamped)) return;
        const uint32_t now = uint32_t(steadyMs());
        std::lock_guard g(lock);
        // The subtraction works across a wrap of the 32-bit time: stamped 0xFFFFFFF0 and read at
        // 0x00000010 gives 32 ms.
        latencies.push_back(double(int32_t(now - stamped)));
    });
    rtpA->start();
    rtpB->start();
    a->start();
    b->start();
    // The camera: one picture every 1/15 s, stamped as it is taken.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        // Each deadline is counted from the start, so delays do not add up: picture 1 is due at
        // 66,666 µs, picture 299 at 19,933,333 µs.
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000 / 15));
        // A copy, because the stamp overwrites pixels and the source frames are shared.
        VideoFrame frame = frames[size_t(i) % frames.size()];
        frame.timestampMs = steadyMs();
        stampBarCode(frame, uint32_t(frame.timestampMs));
        a->sendPicture(frame);
    }
    // Gives the last pictures time to arrive and be decoded before the streams stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    a->stop();
    b->stop();
    std::sort(latencies.begin(), latencies.end());
    if (latencies.size() < 10) {
        std::printf("glass-to-glass: only %zu pictures read\n", latencies.size());
        return;
    }
    const double median = latencies[latencies.size() / 2];
    // With all 300 pictures read, this is entry 285 of the sorted list and the median is entry
    // 150.
    const double p95 = latencies[latencies.size() * 95 / 100];
    constexpr double kFrameInterval = 1000.0 / 15;
    benchsupport::report({"sipengine.video_glass_to_glass_720p15_median", median, "ms", kFrameInterval,
                          "one frame interval at 15 fps", benchsupport::valueBelow(150)});
    benchsupport::report({"sipengine.video_glass_to_glass_720p15_p95", p95, "ms", kFrameInterval,
                          "one frame interval at 15 fps", benchsupport::valueBelow(250)});
    std::printf("  (%zu of %d pictures read)\n", latencies.size(), kFrames);
}

}  // namespace

int main()
{
    ::signal(SIGPIPE, SIG_IGN);  // a failed ffmpeg shows as a short write, not as the end of the benchmark
    const auto frames = patternFrames(kFrames);
    if (frames.size() != size_t(kFrames)) {
        std::printf("could not make the %d test frames\n", kFrames);
        return 1;
    }
    // The process id keeps two runs at the same time from writing to the same file.
    const auto out = std::filesystem::temp_directory_path() / ("sipvideo-bench-" + std::to_string(::getpid()) + ".h264");
    const Encoded ours = bridgeRun(frames);
    const Encoded theirs = ffmpegRun(frames, out);
    std::filesystem::remove(out);
    // 291 frames, or 19.4 s at 15 fps. Both sides are divided by these, whatever time the encoding
    // really took.
    const double encoded = kFrames - 9;
    const double seconds = encoded / 15.0;
    if (!theirs.ok) {
        std::printf("ffmpeg reference did not run (is ffmpeg installed?)\n");
    } else {
        benchsupport::report({"sipengine.video_bridge_cpu_per_frame", ours.cpuMs / encoded, "ms", theirs.cpuMs / encoded,
                              "ffmpeg's libx264 on the same frames", benchsupport::ratioAtMost(1.15)});
        // For example, 3,637,500 bytes over 19.4 s come to 1500 kbit/s.
        const double ourKbps = ours.bytes * 8 / seconds / 1000, theirKbps = theirs.bytes * 8 / seconds / 1000;
        benchsupport::report({"sipengine.video_bridge_bit_rate_15fps", ourKbps, "kbit/s", theirKbps,
                              "ffmpeg's libx264 on the same frames", benchsupport::ratioBetween(0.95, 1.05)});
    }
    // Runs even when the ffmpeg reference failed, since its figures do not depend on it.
    glassToGlass(frames);
    return 0;
}
