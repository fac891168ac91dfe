// A remote camera's RTP relayed by the stream (put_encoded_frame): its
// payloads go out behind the stream's own header, following the camera's
// timestamps, markers and short sequence gaps. Against bare sockets, and
// with ffmpeg as the camera and a second engine process as the far side.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "PeerProcess.h"
#include "testsupport/FfmpegSource.h"
#include "videoengine/ForwardedCamera.h"
#include "videoengine/LossNotice.h"
#include "videoengine/RtpWire.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

class RemoteCameraRelayTest : public ::testing::Test {
protected:
    void SetUp() override { resetEngineGlobals(); }
    void TearDown() override { resetEngineGlobals(); }
};

RtpHeaderView sourceHeader(uint16_t sequence, uint32_t timestamp, bool marker)
{
    RtpHeaderView h;
    h.sequence = sequence;
    h.timestamp = timestamp;
    h.marker = marker;
    h.payloadType = 96;
    return h;
}

struct Relayed {
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    bool marker = false;
    std::vector<uint8_t> payload;
};

// The video packets and the probes (empty loss notices) reaching the socket.
std::vector<Relayed> videoAt(PeerSocket& peer, size_t expected, size_t* probes)
{
    std::vector<Relayed> out;
    for (int round = 0; round < 20 && out.size() < expected; ++round) {
        for (const auto& d : peer.drain(100)) {
            if (d.size() >= 12 && payloadTypeOf(d) == kLossNoticePayload) ++*probes;
            if (d.size() <= 12 || payloadTypeOf(d) != 97) continue;
            out.push_back({sequenceOf(d), readU32(d.data() + 4), (d[1] & 0x80) != 0, {d.begin() + 12, d.end()}});
        }
    }
    return out;
}

}  // namespace

TEST_F(RemoteCameraRelayTest, PayloadsFollowTheCamerasTimestampsMarkersAndShortGaps)
{
    PeerSocket far;
    TraceLines trace;
    auto stream = makeStream(far.address(), {.send = true, .receive = false});
    ASSERT_TRUE(stream);
    const uint16_t first = (*stream)->channel().lastSequence();
    // Two packets of one picture, a gap of 5, then one of 40.
    const std::vector<std::pair<RtpHeaderView, uint8_t>> camera = {
        {sourceHeader(100, 1000, false), 1}, {sourceHeader(101, 1000, true), 2}, {sourceHeader(106, 7000, true), 3},
        {sourceHeader(146, 13000, true), 4}, {sourceHeader(147, 19000, false), 5}};
    for (const auto& [header, fill] : camera) {
        const std::vector<uint8_t> payload(300, fill);
        ASSERT_EQ(pjmedia_vid_stream_put_encoded_frame(stream->stream.get(), payload.data(), payload.size(), header),
                  kSuccess);
    }
    size_t probes = 0;
    const auto sent = videoAt(far, camera.size(), &probes);
    ASSERT_EQ(sent.size(), camera.size());
    // The first goes out next; the gap of 5 stays a gap; the gap of 40 is closed up to one.
    const uint16_t expected[] = {uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 7), uint16_t(first + 8),
                                 uint16_t(first + 9)};
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].sequence, expected[i]) << "packet " << i;
        EXPECT_EQ(sent[i].marker, camera[i].first.marker) << "packet " << i;
        EXPECT_EQ(sent[i].payload, std::vector<uint8_t>(300, camera[i].second)) << "packet " << i;
    }
    // The same camera timestamp keeps ours; a new one moves it on by one frame time (90 kHz / 15).
    EXPECT_EQ(sent[1].timestamp, sent[0].timestamp);
    EXPECT_EQ(sent[2].timestamp, sent[1].timestamp + 6000);
    EXPECT_EQ(sent[4].timestamp, sent[3].timestamp + 6000);
    EXPECT_TRUE(waitFor([&] { return trace.contains("remote camera seq jump by 40"); }));
    EXPECT_TRUE(trace.contains("remote camera seq jump by 5"));
    // The first packet is followed by the empty notice that opens the path; the primary keeps what it sent.
    EXPECT_GE(probes, 1u);
    EXPECT_EQ((*stream)->counter(StreamCounter::VideoPackets), camera.size());
    int resent = 0;
    StreamGroup::shared().sentStore().resendRange(expected[2], expected[2], [&](const uint8_t* p, size_t n) {
        resent += n == 312 && p[12] == 3;
    });
    EXPECT_EQ(resent, 1);
}

TEST_F(RemoteCameraRelayTest, EmptyHugeAndLateRelaysAreRefused)
{
    PeerSocket far;
    auto stream = makeStream(far.address(), {.send = true, .receive = false});
    const std::vector<uint8_t> huge(64 * 1024, 0x41);
    const auto header = sourceHeader(1, 1, true);
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame(stream->stream.get(), huge.data(), 0, header), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame(stream->stream.get(), huge.data(), huge.size(), header),
              kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame(nullptr, huge.data(), 100, header), kInvalidArgument);
    EXPECT_EQ((*stream)->counter(StreamCounter::VideoPackets), 0u);
    // The units waiting for a completing unit go out on demand, only while forwarding.
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame_3(stream->stream.get()), kInvalidOperation);
    EXPECT_EQ(pjmedia_vid_stream_start_remote_frame(stream->stream.get()), kSuccess);
    const uint8_t sps[] = {0x67, 0x42, 0xc0, 0x1f, 0xda, 0x01, 0x40, 0x16};
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame_2(stream->stream.get(), sps, sizeof sps), kSuccess);
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame_3(stream->stream.get()), kSuccess);
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame_3(stream->stream.get()), kInvalidOperation) << "nothing waits";
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame_3(nullptr), kInvalidArgument);
    const auto stopped = stream->stream;
    stream->stop();
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame(stopped.get(), huge.data(), 100, header), kInvalidOperation);
}

TEST_F(RemoteCameraRelayTest, AnFfmpegCameraRelayedShowsItsColourAtTheFarProcess)
{
    if (!testsupport::FfmpegProcess::available()) GTEST_SKIP() << "ffmpeg is not installed";
    PeerSocket camera;
    auto stream = makeStream({"127.0.0.1", 9}, {.send = true, .receive = false});
    ASSERT_TRUE(stream);
    PeerProcess far;
    ASSERT_TRUE(far.start({"rtp", "--remote-port", std::to_string(stream->rtp->localRtp().port), "--seconds", "60"}));
    const int farPort = far.waitForPort();
    ASSERT_GT(farPort, 0) << far.output();
    stream->rtp->setRemote({"127.0.0.1", uint16_t(farPort)}, {"127.0.0.1", uint16_t(farPort + 1)});

    testsupport::FfmpegSource::Options options;
    options.lavfi = "color=c=0xC81E64:size=640x360:rate=15";  // red 200, green 30, blue 100
    options.destinationPort = camera.address().port;
    testsupport::FfmpegSource source(options);
    ASSERT_TRUE(source.start()) << source.error();

    const auto pictures = [&] { return far.lastValue("PICTURE", "n"); };
    int lost = 0;
    long long beforeJump = -1;
    const auto relayUntil = [&](const std::function<bool()>& done, double seconds) {
        return waitFor(
            [&] {
                for (const auto& d : camera.drain(20)) {
                    RtpHeaderView header;
                    if (decodeRtpHeader(d.data(), d.size(), header) != 0) continue;
                    // Once pictures arrive, 39 packets of the camera are lost on the way: a jump of 40.
                    if (beforeJump < 0 && pictures() > 10) beforeJump = pictures();
                    if (beforeJump >= 0 && lost < 39) {
                        ++lost;
                        continue;
                    }
                    pjmedia_vid_stream_put_encoded_frame(stream->stream.get(), d.data() + header.payloadOffset,
                                                         header.payloadLength, header);
                }
                return done();
            },
            seconds);
    };
    EXPECT_TRUE(relayUntil([&] { return beforeJump >= 0; }, 30)) << far.output();
    EXPECT_TRUE(relayUntil([&] { return pictures() > beforeJump + 20; }, 30))
        << "before the jump " << beforeJump << ", now " << pictures() << "\n" << far.output();
    EXPECT_EQ(far.lastValue("PICTURE", "width"), 640);
    EXPECT_NEAR(far.lastValue("PICTURE", "y"), 92, 8);
    EXPECT_NEAR(far.lastValue("PICTURE", "u"), 133, 8);
    EXPECT_NEAR(far.lastValue("PICTURE", "v"), 198, 8);
    source.stop();
    far.interrupt();
    EXPECT_TRUE(far.waitForExit(20));
    // The closed-up jump leaves no hole for the far side to ask for.
    EXPECT_EQ(far.result()["noticesSent"], 0) << far.output();
}
