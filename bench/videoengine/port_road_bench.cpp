// port_road_bench: a call's received pictures from the stream to the screen
// through the render port the SIP stack makes (the port's clock pulls the
// stream's decoding, then shows the display's canvas), beside the road
// before it in the same run: the stream decoding on its own thread and a
// render clock of its own showing the canvas. Both render into no window,
// so the figures hold the decoding, the display and the clocks, not the X
// server. A 1280 x 720 H.264 stream at 15 pictures a second is sent from a
// socket of this process to the stream's RTP session on loopback; the two
// roads take turns in rounds.
//
// 1. latency: from the first packet of a picture sent to its canvas shown
//    (the device stream's present), p99 over every picture of the rounds;
// 2. CPU per second of video: the run time of the receiving, decoding and
//    clock threads ("rtprecv", "viddecode", "vidportclk") while pictures
//    stream at 15 a second, per second streamed.

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "sipengine/media/RtpSession.h"
#include "sipengine/media/UdpSocket.h"
#include "sipengine/video/H264Codec.h"
#include "sipengine/video/H264Packetizer.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/DecodedPictures.h"
#include "videoengine/I420Picture.h"
#include "videoengine/RtpWire.h"
#include "videoengine/VideoPort.h"
#include "videoengine/VideoPortClock.h"
#include "videoengine/WindowDeviceStream.h"

using namespace lumoro;
using namespace lumoro::videoengine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 15;
constexpr uint8_t kPayloadType = 97;
constexpr size_t kWarmUp = DecodedPictures::kFirstShown + 5;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Run time in seconds of this process's threads of those names.
double threadCpu(const std::vector<std::string>& names)
{
    double total = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        double runNs = 0;
        std::ifstream(base + "/schedstat") >> runNs;
        total += runNs / 1e9;
    }
    closedir(dir);
    return total;
}

// The pictures sent: a moving grey ramp, a key picture every 30th, cut into RTP packets.
std::vector<std::vector<std::vector<uint8_t>>> encodedPictures(int count)
{
    video::H264Codec codec;
    video::H264EncoderSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.frameRate = kFps;
    settings.bitRate = 1500000;
    std::string error;
    if (!codec.openEncoder(settings, error)) {
        std::fprintf(stderr, "port_road_bench: no encoder: %s\n", error.c_str());
        return {};
    }
    const video::H264Packetizer packetizer;
    std::vector<uint8_t> picture(I420Picture::bytes(kWidth, kHeight), 128);
    std::vector<std::vector<std::vector<uint8_t>>> out;
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < kHeight; ++y) std::memset(picture.data() + size_t(y) * kWidth, (y + 4 * i) % 200 + 20, kWidth);
        std::vector<video::EncodedPicture> encoded;
        codec.encode(picture.data(), int64_t(i) * 1000 / kFps, i % 30 == 0, encoded);
        for (const auto& unit : encoded) out.push_back(packetizer.packetize(unit.annexB));
    }
    return out;
}

struct Sample {
    std::vector<double> latencyMs;
    double cpuSeconds = 0;
    double videoSeconds = 0;
    int lost = 0;
};

// One road: a stream receiving from `sender`, its canvas shown by the port's clock or by a clock of its own.
class Road {
public:
    Road(bool throughPort, const media::NetAddress& sender) : throughPort_(throughPort)
    {
        rtp_ = std::make_shared<media::RtpSession>();
        std::string error;
        if (!rtp_->open("127.0.0.1", 0, 0, error)) return;
        rtp_->setRemote(sender, {sender.host, uint16_t(sender.port + 1)});
        video::VideoStreamConfig config;
        config.send = false;
        config.payloadType = kPayloadType;
        config.encoder.width = kWidth;
        config.encoder.height = kHeight;
        config.encoder.frameRate = kFps;
        config.decodeWidth = kWidth;
        config.decodeHeight = kHeight;
        stream_ = ConferenceStream::create(config, rtp_, error);
        if (!stream_) return;
        rtp_->start();
        stream_->start();
        if (throughPort) {
            VideoPortParam param;
            pjmedia_vid_port_param_default(&param);
            param.direction = kRenderDirection;
            param.windowless = true;
            param.width = kWidth, param.height = kHeight, param.fpsNum = kFps, param.clockRate = 90000;
            if (pjmedia_vid_port_create(nullptr, &param, &port_) != 0) return;
            pjmedia_vid_port_connect(port_, stream_.get(), 0);
            pjmedia_vid_port_start(port_);
            device_ = pjmedia_vid_port_get_dev_stream(port_)->render;
        } else {
            int status = 0;
            device_ = WindowDeviceStream::open(nullptr, {}, status);
            stream_->setRenderDevice(device_);
            device_->start();
            clock_.start(portClockRate(kRenderDirection, kFps, 1), [device = device_] { device->present(); });
        }
    }
    ~Road()
    {
        if (port_) {
            pjmedia_vid_port_stop(port_);
            pjmedia_vid_port_destroy(port_);
        }
        clock_.stop();
        if (stream_) {
            stream_->setRenderDevice(nullptr);
            stream_->stop();
        }
        if (rtp_) rtp_->stop();
    }
    bool ready() const { return stream_ && device_; }
    media::NetAddress address() const { return rtp_->localRtp(); }
    uint64_t presented() const { return device_->picturesPresented(); }
    std::string counts() const
    {
        const auto stats = stream_->stats();
        return "decoded " + std::to_string(stats.picturesDecoded) + ", dropped " + std::to_string(stats.picturesDropped) +
               ", put " + std::to_string(device_->picturesPut()) + ", shown " + std::to_string(presented());
    }

private:
    bool throughPort_;
    std::shared_ptr<media::RtpSession> rtp_;
    std::shared_ptr<ConferenceStream> stream_;
    VideoPort* port_ = nullptr;
    std::shared_ptr<WindowDeviceStream> device_;
    VideoPortClock clock_;
};

class Sender {
public:
    Sender()
    {
        std::string error;
        socket_.bind("127.0.0.1", 0, error);
    }
    media::NetAddress address() const { return socket_.localAddress(); }
    void send(const media::NetAddress& to, const std::vector<std::vector<uint8_t>>& payloads)
    {
        timestamp_ += 90000 / kFps;
        for (size_t i = 0; i < payloads.size(); ++i) {
            std::vector<uint8_t> packet(kRtpHeaderBytes + payloads[i].size());
            writeRtpHeader(packet.data(), i + 1 == payloads.size(), kPayloadType, sequence_++, timestamp_, 0x5151);
            std::memcpy(packet.data() + kRtpHeaderBytes, payloads[i].data(), payloads[i].size());
            socket_.sendTo(to, packet.data(), packet.size());
        }
    }

private:
    media::UdpSocket socket_;
    uint16_t sequence_ = 1000;
    uint32_t timestamp_ = 0;
};

// Sends the pictures one at a time, each once the one before was shown (or given up on), at 15 a second at most.
void runRound(bool throughPort, const std::vector<std::vector<std::vector<uint8_t>>>& pictures, Sample& sample,
              std::mt19937& random)
{
    Sender sender;
    Road road(throughPort, sender.address());
    if (!road.ready()) {
        std::fprintf(stderr, "port_road_bench: the %s road did not start\n", throughPort ? "port" : "thread");
        return;
    }
    std::uniform_int_distribution<int> phase(0, 22000);
    double cpuBefore = 0;
    auto started = Clock::now();
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (i == kWarmUp) {
            cpuBefore = threadCpu({"rtprecv", "viddecode", "vidportclk"});
            started = Clock::now();
        }
        const uint64_t before = road.presented();
        const auto sent = Clock::now();
        sender.send(road.address(), pictures[i]);
        if (i < kWarmUp) {  // a stream shows its pictures from the 40th on
            std::this_thread::sleep_until(sent + std::chrono::microseconds(1000000 / kFps));
            continue;
        }
        bool shown = false;
        while (msSince(sent) < 500) {
            if (road.presented() > before) {
                shown = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (shown) sample.latencyMs.push_back(msSince(sent));
        else ++sample.lost;
        // The next picture at a random place of the clock's tick, no sooner than 1/15 s after this one.
        const auto next = sent + std::chrono::microseconds(1000000 / kFps + phase(random) - 11000);
        std::this_thread::sleep_until(std::max(next, Clock::now()));
    }
    std::printf("%s road: %s\n", throughPort ? "port" : "thread", road.counts().c_str());
    sample.videoSeconds += std::chrono::duration<double>(Clock::now() - started).count();
    sample.cpuSeconds += threadCpu({"rtprecv", "viddecode", "vidportclk"}) - cpuBefore;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;
    const int rounds = 4;
    const int perRound = int(kWarmUp) + std::max(30, seconds * kFps / (2 * rounds));
    const auto pictures = encodedPictures(perRound);
    if (pictures.empty()) return 1;
    std::mt19937 random(7);
    Sample port, thread;
    for (int r = 0; r < rounds; ++r) {
        runRound(true, pictures, port, random);
        runRound(false, pictures, thread, random);
    }
    if (port.latencyMs.empty() || thread.latencyMs.empty()) {
        std::fprintf(stderr, "port_road_bench: no picture was shown\n");
        return 1;
    }
    std::printf("port road: %zu pictures shown, %d given up, median %.2f ms, p99 %.2f ms, %.4f CPU s over %.1f s\n",
                port.latencyMs.size(), port.lost, percentile(port.latencyMs, 0.5), percentile(port.latencyMs, 0.99),
                port.cpuSeconds, port.videoSeconds);
    std::printf("thread road: %zu pictures shown, %d given up, median %.2f ms, p99 %.2f ms, %.4f CPU s over %.1f s\n",
                thread.latencyMs.size(), thread.lost, percentile(thread.latencyMs, 0.5),
                percentile(thread.latencyMs, 0.99), thread.cpuSeconds, thread.videoSeconds);
    benchsupport::report({"videoengine.port_road_latency_p99", percentile(port.latencyMs, 0.99), "ms",
                          percentile(thread.latencyMs, 0.99), "the stream's own decoding thread and render clock",
                          benchsupport::ratioAtMost(1.1)});
    benchsupport::report({"videoengine.port_road_cpu_per_video_second", 1000 * port.cpuSeconds / port.videoSeconds,
                          "ms", 1000 * thread.cpuSeconds / thread.videoSeconds,
                          "the stream's own decoding thread and render clock", benchsupport::ratioAtMost(1.1)});
    return 0;
}
