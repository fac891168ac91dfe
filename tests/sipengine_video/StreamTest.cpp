// The plain stream of a video line: between two of ours, from and to ffmpeg,
// and under a replay of mutated packets.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <random>

#include "VideoTestHelpers.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/video/H264Packetizer.h"
#include "sipengine/video/VideoStream.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/FfmpegSource.h"
#include "testsupport/FreePorts.h"
#include "testsupport/LossRelay.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro::video;
using lumoro::media::NetAddress;
using lumoro::media::RtpPacket;
using lumoro::media::RtpSession;

namespace {

std::shared_ptr<RtpSession> openSession()
{
    auto rtp = std::make_shared<RtpSession>();
    std::string error;
    EXPECT_TRUE(rtp->open("127.0.0.1", 0, 0, error)) << error;
    return rtp;
}

struct Pictures {
    std::mutex lock;
    std::vector<VideoFrame> frames;
    VideoStream::PictureTap tap()
    {
        return [this](const VideoFrame& f) {
            std::lock_guard guard(lock);
            frames.push_back(f);
        };
    }
    size_t count()
    {
        std::lock_guard guard(lock);
        return frames.size();
    }
};

bool waitFor(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// A started stream that only sends, at that size, over a started session.
std::shared_ptr<VideoStream> startedSender(const std::shared_ptr<RtpSession>& rtp, int width, int height, int bitRate)
{
    VideoStreamConfig config;
    config.receive = false;
    config.encoder = {width, height, bitRate, 120, 15};
    std::string error;
    auto stream = VideoStream::create(config, rtp, error);
    EXPECT_TRUE(stream) << error;
    if (!stream) return nullptr;
    rtp->start();
    stream->start();
    return stream;
}

VideoStreamConfig receiveOnly(uint8_t payloadType, int width, int height)
{
    VideoStreamConfig config;
    config.payloadType = payloadType;
    config.send = false;
    config.decodeWidth = width;
    config.decodeHeight = height;
    return config;
}

CameraInfo virtualCamera(const std::string& pattern)
{
    CameraInfo camera;
    camera.name = "test pattern";
    camera.source = pattern;
    camera.isVirtual = true;
    return camera;
}

// The value of "sprop-parameter-sets=" in an SDP, empty when it has none.
std::string spropIn(const std::string& sdp)
{
    const std::string name = "sprop-parameter-sets=";
    const size_t at = sdp.find(name);
    if (at == std::string::npos) return {};
    const size_t from = at + name.size();
    return sdp.substr(from, sdp.find_first_of("; \r\n", from) - from);
}

// An RTP datagram of H.264 whose payload opens an IDR picture (a single unit, an aggregate holding one, or a first fragment).
bool opensKeyPicture(const uint8_t* d, size_t n)
{
    if (n < 13 || (d[0] >> 6) != 2) return false;
    size_t at = 12 + 4 * size_t(d[0] & 0x0f);
    if ((d[0] & 0x10) && at + 4 <= n) at += 4 + 4 * ((size_t(d[at + 2]) << 8) | d[at + 3]);
    if (at >= n) return false;
    const uint8_t type = d[at] & 0x1f;
    if (type == 5) return true;
    if (type == 28) return at + 1 < n && (d[at + 1] & 0x80) && (d[at + 1] & 0x1f) == 5;
    if (type != 24) return false;
    for (size_t unit = at + 1; unit + 2 < n;) {
        const size_t length = (size_t(d[unit]) << 8) | d[unit + 1];
        if (length == 0 || unit + 2 + length > n) return false;
        if ((d[unit + 2] & 0x1f) == 5) return true;
        unit += 2 + length;
    }
    return false;
}

}  // namespace

TEST(VideoStreamPair, PicturesFlowAndALostKeyFrameIsAskedForAgain)
{
    auto rtpA = openSession(), rtpB = openSession(), nowhere = openSession();
    // The first pictures, the key frame among them, go astray.
    rtpA->setRemote(nowhere->localRtp(), nowhere->localRtcp());
    rtpB->setRemote(rtpA->localRtp(), rtpA->localRtcp());
    VideoStreamConfig send;
    send.receive = false;
    send.encoder = {320, 240, 400000, 120, 15};
    std::string error;
    auto a = VideoStream::create(send, rtpA, error);
    ASSERT_TRUE(a) << error;
    auto b = VideoStream::create(receiveOnly(97, 320, 240), rtpB, error);
    ASSERT_TRUE(b) << error;
    Pictures pictures;
    b->setPictureTap(pictures.tap());
    std::atomic<int> requests{0};
    b->setKeyFrameRequester([&] {
        ++requests;
        a->sendKeyFrame();
    });
    rtpA->start();
    rtpB->start();
    a->start();
    b->start();
    auto port = std::make_shared<CapturePort>(virtualCamera("testsrc2=size=320x240:rate=15"), CaptureFormat{320, 240, 15});
    ASSERT_TRUE(port->start(error)) << error;
    a->attachCapture(port);
    ASSERT_TRUE(waitFor([&] { return a->stats().framesSent >= 3; }, 10));
    rtpA->setRemote(rtpB->localRtp(), rtpB->localRtcp());
    ASSERT_TRUE(waitFor([&] { return pictures.count() >= 10; }, 15)) << b->stats().picturesDropped;
    EXPECT_EQ(pictures.frames[0].width, 320);
    EXPECT_EQ(pictures.frames[0].height, 240);
    EXPECT_GT(requests.load(), 0);
    EXPECT_GT(a->stats().packetsSent, 10u);
    a->stop();
    b->stop();
    port->stop();
}

// A peer's key-frame requests in RTCP: picture-loss indications and full
// intra requests, alone or behind a receiver report in one compound packet.
// A thousand of them as fast as they go cost one key frame per 500 ms.
TEST(VideoStreamPair, KeyFrameRequestsInRtcpAreAnsweredAtMostOncePerHalfSecond)
{
    auto rtpA = openSession(), rtpB = openSession();
    rtpA->setRemote(rtpB->localRtp(), rtpB->localRtcp());
    auto a = startedSender(rtpA, 320, 240, 400000);
    ASSERT_TRUE(a);
    const std::vector<uint8_t> pli{0x81, 206, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2};
    const std::vector<uint8_t> fir{0x84, 206, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 7, 0, 0, 0};
    std::vector<uint8_t> reportThenPli{0x80, 201, 0, 1, 0, 0, 0, 1};
    reportThenPli.insert(reportThenPli.end(), pli.begin(), pli.end());
    const std::vector<uint8_t> truncated{0x81, 206, 0, 9, 0, 0, 0, 1};  // claims more than it holds: no request
    const std::vector<uint8_t>* kinds[] = {&pli, &fir, &reportThenPli};
    ASSERT_TRUE(rtpB->sendRaw(rtpA->localRtcp(), truncated.data(), truncated.size()));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 999; ++i) {
        const auto& packet = *kinds[i % 3];
        ASSERT_TRUE(rtpB->sendRaw(rtpA->localRtcp(), packet.data(), packet.size()));
        // In bursts the socket's buffer holds, each taken in before the next.
        if (i % 50 == 49)
            ASSERT_TRUE(waitFor([&] { return rtpA->stats().keyFrameRequestsReceived >= uint64_t(i + 1); }, 10));
    }
    ASSERT_TRUE(waitFor([&] { return rtpA->stats().keyFrameRequestsReceived >= 999; }, 10))
        << rtpA->stats().keyFrameRequestsReceived;
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const auto stats = a->stats();
    EXPECT_EQ(rtpA->stats().keyFrameRequestsReceived, 999u) << "the truncated packet asks for nothing";
    EXPECT_EQ(stats.keyFrameAsksAnswered + stats.keyFrameAsksIgnored, 999u);
    EXPECT_GE(stats.keyFrameAsksAnswered, 1u);
    EXPECT_LE(stats.keyFrameAsksAnswered, uint64_t(1 + elapsedMs / 500)) << "in " << elapsedMs << " ms";
    a->stop();
}

// ffmpeg's RTP into our stream, compared with ffmpeg's decode of the same bitstream.
TEST(VideoStreamFfmpeg, PicturesFromFfmpegMatchItsOwnDecode)
{
    if (!testsupport::FfmpegProcess::available()) GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    auto rtp = openSession();
    std::string error;
    auto stream = VideoStream::create(receiveOnly(96, 640, 360), rtp, error);
    ASSERT_TRUE(stream) << error;
    Pictures pictures;
    stream->setPictureTap(pictures.tap());
    rtp->start();
    stream->start();
    const std::string port = std::to_string(rtp->localRtp().port);
    const auto teed = dir / "teed.h264";
    testsupport::FfmpegProcess ffmpeg;
    ASSERT_TRUE(ffmpeg.start({"-re", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=15", "-t", "10", "-map", "0:v",
                              "-c:v", "libx264", "-tune", "zerolatency", "-f", "tee",
                              "[f=rtp]rtp://127.0.0.1:" + port + "|[f=h264]" + teed.string()}));
    ASSERT_TRUE(ffmpeg.waitForExit(40)) << ffmpeg.output();
    ASSERT_EQ(ffmpeg.exitStatus(), 0) << ffmpeg.output();
    waitFor([&] { return pictures.count() >= 150; }, 3);
    stream->stop();
    ASSERT_GE(pictures.count(), 135u) << stream->stats().picturesDropped;

    const auto raw = dir / "reference.yuv";
    const auto decoded = testsupport::runCommand("ffmpeg -v error -i '" + teed.string() +
                                                 "' -f rawvideo -pix_fmt yuv420p '" + raw.string() + "' 2>&1");
    ASSERT_EQ(decoded.status, 0) << decoded.output;
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frameBytes = VideoFrame::byteSize(640, 360);
    ASSERT_GE(reference.size() / frameBytes, pictures.count());
    // Ours start at the first key frame ffmpeg sent: the same pictures in the same order.
    size_t offset = 0;
    while (offset < reference.size() / frameBytes &&
           !std::equal(pictures.frames[0].data.begin(), pictures.frames[0].data.end(), reference.begin() + long(offset * frameBytes)))
        ++offset;
    ASSERT_LT(offset, reference.size() / frameBytes) << "first picture matches none of ffmpeg's";
    for (size_t i = 0; i < pictures.count() && offset + i < reference.size() / frameBytes; ++i) {
        ASSERT_EQ(pictures.frames[i].data.size(), frameBytes);
        EXPECT_TRUE(std::equal(pictures.frames[i].data.begin(), pictures.frames[i].data.end(),
                               reference.begin() + long((offset + i) * frameBytes)))
            << "picture " << i;
    }
}

// ffmpeg's stream with its parameter sets only in its SDP (a global header),
// a key frame every second, and its first second lost on the way: the stream
// shows pictures within 2 s of the first key frame that gets through.
TEST(VideoStreamFfmpeg, AStreamWhoseFirstSecondIsLostShowsPicturesFromItsFirstKeyFrame)
{
    if (!testsupport::FfmpegProcess::available()) GTEST_SKIP() << "ffmpeg is not installed";
    using Clock = std::chrono::steady_clock;
    auto rtp = openSession();
    testsupport::LossRelay relay;
    ASSERT_TRUE(relay.start());
    relay.setB(rtp->localRtp().port);
    std::mutex lock;
    std::optional<Clock::time_point> firstPacket, firstKeyPassed, firstPicture;
    relay.setRuleFromA([&](const uint8_t*, size_t) {
        std::lock_guard guard(lock);
        const auto now = Clock::now();
        if (!firstPacket) firstPacket = now;
        return now - *firstPacket < std::chrono::seconds(1);
    });
    relay.setWatchFromA([&](const uint8_t* data, size_t size) {
        std::lock_guard guard(lock);
        if (!firstKeyPassed && opensKeyPicture(data, size)) firstKeyPassed = Clock::now();
    });
    testsupport::FfmpegSource::Options options;
    options.destinationPort = relay.aPort();
    options.encoding.insert(options.encoding.end(), {"-flags", "+global_header"});
    testsupport::FfmpegSource source(options);
    ASSERT_TRUE(source.start()) << source.error();
    const std::string sprop = spropIn(source.sdp());
    ASSERT_FALSE(sprop.empty()) << source.sdp();

    auto config = receiveOnly(96, 320, 240);
    config.spropParameterSets = sprop;
    std::string error;
    auto stream = VideoStream::create(config, rtp, error);
    ASSERT_TRUE(stream) << error;
    Pictures pictures;
    stream->setPictureTap([&](const VideoFrame& frame) {
        {
            std::lock_guard guard(lock);
            if (!firstPicture) firstPicture = Clock::now();
        }
        pictures.tap()(frame);
    });
    rtp->start();
    stream->start();
    EXPECT_TRUE(waitFor([&] { return pictures.count() >= 10; }, 15)) << stream->stats().picturesDropped;
    stream->stop();
    source.stop();
    EXPECT_GT(relay.droppedFromA(), 0u);
    std::lock_guard guard(lock);
    ASSERT_TRUE(firstKeyPassed.has_value());
    ASSERT_TRUE(firstPicture.has_value());
    EXPECT_LE(std::chrono::duration<double>(*firstPicture - *firstKeyPassed).count(), 2.0);
    EXPECT_EQ(pictures.frames[0].width, 320);
    EXPECT_EQ(pictures.frames[0].height, 240);
}

// Our stream into ffmpeg reading an SDP; tshark watches the payload sizes.
TEST(VideoStreamFfmpeg, FfmpegReadsOurStream)
{
    if (!testsupport::FfmpegProcess::available()) GTEST_SKIP() << "ffmpeg is not installed";
    testsupport::TempDir dir;
    const uint16_t farPort = testsupport::freeUdpPortPair();
    ASSERT_NE(farPort, 0);
    std::ofstream(dir / "our.sdp") << "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                   << "m=video " << farPort << " RTP/AVP 97\r\na=rtpmap:97 H264/90000\r\n"
                                   << "a=fmtp:97 packetization-mode=1\r\n";
    const auto received = dir / "received.h264";
    const auto capture = dir / "capture.pcap";
    testsupport::FfmpegProcess tshark;
    const bool sniffing = testsupport::FfmpegProcess::canCaptureOnLoopback() &&
                          tshark.start({"-i", "lo", "-f", "udp dst port " + std::to_string(farPort), "-w", capture.string()},
                                       "tshark") &&
                          tshark.waitForOutput("Capturing on", 10);
    testsupport::FfmpegProcess ffmpeg;
    // A receive buffer of a few seconds of video, so a busy machine's late
    // reads drop no datagram.
    ASSERT_TRUE(ffmpeg.start({"-protocol_whitelist", "file,udp,rtp", "-buffer_size", "4194304", "-i",
                              (dir / "our.sdp").string(), "-map", "0:v",
                              "-f", "null", "-", "-map", "0:v", "-c", "copy", "-f", "h264", received.string()}));
    // ffmpeg opens its ports once it has read the SDP.
    ASSERT_TRUE(testsupport::waitUntilUdpPortTaken(farPort, 15)) << ffmpeg.output();

    auto rtp = openSession();
    rtp->setRemote({"127.0.0.1", farPort}, {"127.0.0.1", uint16_t(farPort + 1)});
    auto stream = startedSender(rtp, 640, 360, 500000);
    ASSERT_TRUE(stream);
    std::string error;
    auto port = std::make_shared<CapturePort>(virtualCamera("testsrc2=size=640x360:rate=15"), CaptureFormat{640, 360, 15});
    ASSERT_TRUE(port->start(error)) << error;
    stream->attachCapture(port);
    // ffmpeg's own start (reading the stream's description, finding its
    // first picture) takes a varying share of the first second on a busy
    // machine; what is counted is the frames sent once it shows pictures.
    ASSERT_TRUE(waitFor([&] { return ffmpeg.lastFrameCount() >= 1; }, 20)) << ffmpeg.output();
    const int readBefore = ffmpeg.lastFrameCount();
    const uint64_t sentBefore = stream->stats().framesSent;
    ASSERT_TRUE(waitFor([&] { return stream->stats().framesSent >= std::max<uint64_t>(152, sentBefore + 135); }, 30));
    const int sentSince = static_cast<int>(stream->stats().framesSent - sentBefore);
    stream->stop();
    port->stop();
    // Every frame sent is read once ffmpeg's count stops growing. Its
    // progress line comes twice a second: the count it showed first may lag
    // the frames sent by as much (8 frames at 15 a second).
    ffmpeg.settledFrameCount();
    ffmpeg.interrupt();
    EXPECT_GE(ffmpeg.lastFrameCount() - readBefore, sentSince - 8) << ffmpeg.output();
    const auto probe = testsupport::runCommand("ffprobe -v error -show_entries stream=codec_name,width,height -of "
                                               "default=nw=1 '" + received.string() + "' 2>&1");
    EXPECT_NE(probe.output.find("codec_name=h264"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("width=640"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("height=360"), std::string::npos) << probe.output;
    if (!sniffing) {
        GTEST_SKIP() << "tshark cannot capture here; payload sizes checked by the packetiser tests only";
    }
    tshark.interrupt();
    const auto sizes = testsupport::runCommand("tshark -r '" + capture.string() + "' -T fields -e udp.length 2>/dev/null");
    std::istringstream lines(sizes.output);
    int count = 0, largest = 0;
    for (std::string line; std::getline(lines, line);) {
        // ICMP replies quote a second UDP header: the first length is the datagram's.
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        largest = std::max(largest, std::stoi(line.substr(0, line.find(','))) - 8 - 12);
        ++count;
    }
    EXPECT_GT(count, 150);
    EXPECT_LE(largest, 900);
}

// A real stream's packets, mutated every way a peer could get them wrong,
// then the same stream intact: nothing crashes and pictures come back.
TEST(VideoStreamReplay, MutatedPacketsAreDroppedAndTheStreamRecovers)
{
    const auto pictures = videotest::encodedPattern(320, 240, 40, 800000);
    ASSERT_GE(pictures.size(), 30u);
    H264Packetizer packetizer;
    std::vector<RtpPacket> packets;
    uint16_t seq = 100;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto payloads = packetizer.packetize(pictures[i].annexB);
        for (size_t p = 0; p < payloads.size(); ++p)
            packets.push_back({97, p + 1 == payloads.size(), seq++, uint32_t(i * 6000), 1234, payloads[p]});
    }
    auto rtp = openSession();
    std::string error;
    auto stream = VideoStream::create(receiveOnly(97, 320, 240), rtp, error);
    ASSERT_TRUE(stream) << error;
    Pictures decoded;
    stream->setPictureTap(decoded.tap());
    std::atomic<int> requests{0};
    stream->setKeyFrameRequester([&] { ++requests; });
    stream->start();

    std::mt19937 random(33);
    auto replay = [&](auto&& mutate) {
        for (RtpPacket packet : packets) {
            mutate(packet);
            stream->receivePacket(packet);
        }
    };
    uint32_t base = 1000000;
    auto shifted = [&](RtpPacket& p) {
        p.timestamp += base;
        p.sequence = uint16_t(p.sequence + base / 1000);
    };
    const std::vector<std::function<void(RtpPacket&)>> mutations = {
        [&](RtpPacket& p) { if (!p.payload.empty()) p.payload[random() % p.payload.size()] ^= uint8_t(1 + random() % 255); },
        [&](RtpPacket& p) { p.payload.resize(random() % (p.payload.size() + 1)); },
        [&](RtpPacket& p) { if (!p.payload.empty()) p.payload[0] = uint8_t((p.payload[0] & 0xe0) | (random() % 2 ? 0 : 30 + random() % 2)); },
        [&](RtpPacket& p) { if (p.payload.size() > 2 && (p.payload[0] & 0x1f) == 28) p.payload[1] ^= 0xc0; },
        [&](RtpPacket& p) { if (p.payload.size() > 3 && (p.payload[0] & 0x1f) == 24) p.payload[1] = p.payload[2] = 0xff; },
        [&](RtpPacket& p) { p.payload.resize(p.payload.size() + 200000, 0x41); p.payload[0] = 0x65; },
        [&](RtpPacket& p) { p.sequence = uint16_t(random()); },
        [&](RtpPacket& p) { p.payload = {0, 0, 1}; },
        // Absurd parameter sets: an SPS with every field set.
        [&](RtpPacket& p) { if (!p.payload.empty() && (p.payload[0] & 0x1f) == 24) std::fill(p.payload.begin() + 3, p.payload.end(), 0xff); },
    };
    for (const auto& mutate : mutations) {
        replay([&](RtpPacket& p) {
            shifted(p);
            if (random() % 3 == 0) mutate(p);
        });
        base += 1000000;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    EXPECT_TRUE(waitFor([&] { return requests.load() > 0; }, 5));
    EXPECT_GT(stream->stats().picturesDropped, 0u);
    // The sender answers each key-frame request: the stream again from its key frame.
    const size_t before = decoded.count();
    for (int attempt = 0; attempt < 3 && decoded.count() < before + 30; ++attempt) {
        replay([&](RtpPacket& p) { shifted(p); });
        base += 1000000;
        waitFor([&] { return decoded.count() >= before + 30; }, 3);
    }
    EXPECT_GE(decoded.count(), before + 30);
    stream->stop();
}
