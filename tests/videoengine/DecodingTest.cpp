// Received pictures on their way to the screen: a far side in its own
// process sends a solid grey camera on loopback; this side decodes it into
// the tile slot of its primary (layouts with tiles) or into the home
// display with the local inset over it, measures the display rate, and
// reports the stream once it falls silent.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "EngineTestSupport.h"
#include "PeerProcess.h"
#include "sipengine/video/H264Codec.h"
#include "sipengine/video/H264Packetizer.h"
#include "videoengine/DisplayRenderer.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/PictureSwitches.h"
#include "videoengine/RemotePictures.h"
#include "videoengine/Status.h"
#include "videoengine/SilenceWatch.h"
#include "videoengine/StreamGroup.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

constexpr uint8_t kGreyLuma = 126;  // 0x808080 in limited-range BT.601
constexpr uint8_t kLocalLuma = 220;

bool near(int value, int want, int tolerance = 8) { return value >= want - tolerance && value <= want + tolerance; }

class DecodingTest : public ::testing::Test {
protected:
    void SetUp() override { resetEngineGlobals(); }
    void TearDown() override
    {
        peer.interrupt();
        if (local) local->stop();
        SilenceWatch::setPeriodSeconds(30);
        resetEngineGlobals();
        EXPECT_FALSE(StreamGroup::shared().primary());
    }
    // This side's primary (1280 x 720 pictures), then the far side sending grey towards it.
    void startBoth(double seconds)
    {
        peerSocket = std::make_unique<PeerSocket>();
        local = makeStream(peerSocket->address(), {.width = 1280, .height = 720, .send = true, .callId = 4});
        ASSERT_TRUE(local);
        ASSERT_TRUE(peer.start({"rtp", "--remote-port", std::to_string(local->rtp->localRtp().port), "--send",
                                "1280x720", "--colour", "0x808080", "--fps", "15", "--seconds",
                                std::to_string(seconds)}));
        const int port = peer.waitForPort();
        ASSERT_GT(port, 0) << peer.output();
        local->rtp->setRemote({"127.0.0.1", uint16_t(port)}, {"127.0.0.1", uint16_t(port + 1)});
    }
    uint8_t slotLuma(int slot, int x, int y)
    {
        const RemoteFrameSlot s = (*local)->remoteFrames().slot(slot);
        return (*local)->remoteFrames().buffer(slot)[size_t(y) * s.width + size_t(x)];
    }

    // The primary's display goes to the fixture's canvas. The decoding thread
    // may draw into it until TearDown stops the stream, after the test's body.
    void showOnTheCanvas()
    {
        (*local)->setDisplaySink([this](const I420Picture& shown) {
            std::lock_guard guard(shownLock);
            shownCanvas.assign(shown.data, shown.data + I420Picture::bytes(shown.width, shown.height));
        });
    }
    int lumaAt(int x, int y)
    {
        std::lock_guard guard(shownLock);
        return shownCanvas.empty() ? -1 : int(shownCanvas[size_t(y) * kCanvasWidth + size_t(x)]);
    }

    PeerProcess peer;
    std::unique_ptr<PeerSocket> peerSocket;
    std::mutex shownLock;
    std::vector<uint8_t> shownCanvas;
    std::unique_ptr<TestStream> local;
};

TEST_F(DecodingTest, ALayoutWithTilesGetsTheReceivedPictureInItsSlotAndASilentStreamIsReported)
{
    std::mutex lock;
    std::vector<std::pair<int, int>> reports;
    EngineSettings::shared().setKeyFrameStatusCallback([&](int callId, int seconds) {
        std::lock_guard guard(lock);
        reports.emplace_back(callId, seconds);
    });
    startBoth(60);
    pjmedia_vid_set_display_layout_mode(6);
    ConferenceStream& primary = **local;
    const int slot = primary.frameIndex();
    ASSERT_TRUE(waitFor([&] { return primary.remoteFrames().slot(slot).display > 0; }, 60)) << peer.output();
    // The first 39 pictures were decoded but not shown.
    EXPECT_GE(primary.decodedPictures().decoded(), DecodedPictures::kFirstShown);
    const RemoteFrameSlot s = primary.remoteFrames().slot(slot);
    EXPECT_EQ(s.width, 1280u);
    EXPECT_EQ(s.height, 720u);
    EXPECT_TRUE(near(slotLuma(slot, 640, 360), kGreyLuma)) << int(slotLuma(slot, 640, 360));
    unsigned rate = 0;
    ASSERT_EQ(pjmedia_vid_stream_get_display_fps(&primary, &rate), 0);
    EXPECT_GT(rate, 0u);
    EXPECT_EQ(pjmedia_vid_stream_get_display_fps(nullptr, &rate), kInvalidArgument);
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(reports.empty());  // a stream that sends is not silent
    }
    // A shorter period from here on, so the test need not wait thirty seconds.
    SilenceWatch::setPeriodSeconds(2);

    // The far side ends: two seconds later the stream is reported, once for that period.
    peer.interrupt();  // as a user's Ctrl-C: it ends its stream and exits
    ASSERT_TRUE(waitFor(
        [&] {
            std::lock_guard guard(lock);
            return !reports.empty();
        },
        30));
    std::lock_guard guard(lock);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 4);     // the call id
    EXPECT_GE(reports[0].second, 2);    // whole seconds since the last packet (more when the check came late)
}

// A call's slides line is quiet until someone shares a desktop: its quiet
// is never reported (the report ends the call), while the main line's is.
TEST_F(DecodingTest, AQuietSlidesLineIsNotReportedAndAQuietMainLineIs)
{
    std::mutex lock;
    std::vector<int> reported;
    EngineSettings::shared().setKeyFrameStatusCallback([&](int callId, int) {
        std::lock_guard guard(lock);
        reported.push_back(callId);
    });
    SilenceWatch::setPeriodSeconds(1);
    PeerSocket far;
    auto slides = makeStream(far.address(), {.width = 1280, .height = 720, .callId = 7, .subType = 2});
    auto main = makeStream(far.address(), {.width = 1280, .height = 720, .callId = 8});
    ASSERT_TRUE(slides && main);
    ASSERT_TRUE((*slides)->isSlidesStream());
    ASSERT_TRUE(waitFor(
        [&] {
            std::lock_guard guard(lock);
            return std::find(reported.begin(), reported.end(), 8) != reported.end();
        },
        20));
    std::lock_guard guard(lock);
    EXPECT_EQ(std::count(reported.begin(), reported.end(), 7), 0) << "the quiet slides line was reported";
    slides->stop();
    main->stop();
}

TEST_F(DecodingTest, TheHomeLayoutShowsTheReceivedPictureWithTheLocalInset)
{
    startBoth(60);
    ConferenceStream& primary = **local;
    showOnTheCanvas();
    // This side's camera: a bright picture, handed in as the camera port would.
    lumoro::video::VideoFrame camera;
    camera.width = 1280;
    camera.height = 720;
    camera.data.assign(I420Picture::bytes(1280, 720), 128);
    std::memset(camera.data.data(), kLocalLuma, 1280 * 720);
    // The inset appears once a received picture was shown (its size is a fifth of that picture's).
    ASSERT_TRUE(waitFor(
        [&] {
            primary.sendPicture(camera);
            return near(lumaAt(100, 100), kLocalLuma) && near(lumaAt(1200, 700), kGreyLuma);
        },
        60))
        << lumaAt(100, 100) << " " << lumaAt(1200, 700) << "\n"
        << peer.output();
    // The 1280 x 720 picture fills the canvas; its 256 x 144 inset becomes 384 x 216 with a black margin.
    EXPECT_LT(lumaAt(1, 1), 20);
    EXPECT_TRUE(near(lumaAt(370, 200), kLocalLuma));
    EXPECT_TRUE(near(lumaAt(400, 240), kGreyLuma));
    const RemoteFrameSlot thumbnail = primary.remoteFrames().slot(0);
    EXPECT_EQ(thumbnail.width, 256u);
    EXPECT_EQ(thumbnail.height, 144u);

    // Hidden inset: only the received picture.
    pjmedia_vid_show_local(0);
    ASSERT_TRUE(waitFor(
        [&] {
            primary.sendPicture(camera);
            return near(lumaAt(100, 100), kGreyLuma);
        },
        60));
}

// A side without a camera hands no pictures in: the received ones reach the
// display by themselves (a meeting's host without a camera saw a blank window).
TEST_F(DecodingTest, TheHomeLayoutShowsTheReceivedPictureWithoutACamera)
{
    startBoth(60);
    showOnTheCanvas();
    EXPECT_TRUE(waitFor([&] { return near(lumaAt(960, 540), kGreyLuma) && near(lumaAt(100, 100), kGreyLuma); }, 60))
        << lumaAt(960, 540) << "\n" << peer.output();
}

// Sub-streams (payload types 12 to 71) carry the legs a downstream side relays: each has its own decoder.
TEST(SubStreamDecodingTest, EachSubStreamFillsItsOwnSlotAndAThirdVideoLeavesTheHomeLayout)
{
    resetEngineGlobals();
    PeerSocket far;
    auto local = makeStream(far.address(), {.width = 1280, .height = 720});
    ASSERT_TRUE(local);
    // Ninety 640 x 360 pictures of a solid grey, encoded and cut into payloads.
    lumoro::video::H264Codec codec;
    lumoro::video::H264EncoderSettings settings;
    settings.width = 640;
    settings.height = 360;
    settings.frameRate = 15;
    settings.bitRate = 1000000;
    std::string error;
    ASSERT_TRUE(codec.openEncoder(settings, error)) << error;
    std::vector<uint8_t> grey(I420Picture::bytes(640, 360), 128);
    std::memset(grey.data(), 150, 640 * 360);
    std::vector<lumoro::video::EncodedPicture> encoded;
    for (int i = 0; i < 90; ++i) codec.encode(grey.data(), i * 66, i % 10 == 0, encoded);  // a key frame every tenth
    ASSERT_GE(encoded.size(), 60u);
    const lumoro::video::H264Packetizer packetizer;
    const lumoro::media::NetAddress to = local->rtp->localRtp();
    ConferenceStream& primary = **local;
    auto filled = [&] {
        const auto active = primary.activeSubStreams();
        int shown = 0;
        for (const ActiveSubStream& r : active) shown += primary.remoteFrames().slot(r.frameIndex).display > 0;
        return active.size() == 2 && shown == 2;
    };
    // The pictures go round until both slots show one (a loaded machine may lose packets: the next key frame mends it).
    uint16_t sequence[2] = {100, 5000};
    uint32_t timestamp = 9000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!filled() && std::chrono::steady_clock::now() < deadline) {
        for (size_t n = 0; n < encoded.size() && !filled(); ++n, timestamp += 6000) {
            const auto payloads = packetizer.packetize(encoded[n].annexB);
            for (int s = 0; s < 2; ++s) {
                for (size_t i = 0; i < payloads.size(); ++i)
                    far.send(to, rtpPacket(uint8_t(13 + s), sequence[s]++, timestamp, i + 1 == payloads.size(),
                                           payloads[i], 0x55660000u + uint32_t(s)));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_TRUE(waitFor(filled, 10));
    for (const ActiveSubStream& r : primary.activeSubStreams()) {
        const RemoteFrameSlot slot = primary.remoteFrames().slot(r.frameIndex);
        EXPECT_EQ(slot.width, 640u);
        EXPECT_EQ(slot.height, 360u);
        EXPECT_TRUE(near(primary.remoteFrames().buffer(r.frameIndex)[640 * 180 + 320], 150));
    }
    // Three videos (this side's primary leg and two sub-streams) are more than the home layout shows.
    EXPECT_TRUE(waitFor([] { return LayoutState::shared().layoutStyle == 4; }, 10));
    local.reset();
    resetEngineGlobals();
}

// A sub-stream joined after its key frame: its decoder refuses the pictures
// and has the stream ask the sender for a key frame, through the requester
// the SIP engine hangs its key-frame request ("picture_fast_update") on.
// The sender here answers the way a far side does, with a key frame at once;
// from then on the sub-stream fills its slot.
TEST(SubStreamDecodingTest, ASubStreamThatMissedItsKeyFrameAsksTheSenderForOneAndThenFillsItsSlot)
{
    resetEngineGlobals();
    PeerSocket far;
    auto local = makeStream(far.address(), {.width = 1280, .height = 720});
    ASSERT_TRUE(local);
    ConferenceStream& primary = **local;
    std::atomic<int> requests{0};
    primary.setKeyFrameRequester([&requests] { ++requests; });
    lumoro::video::H264Codec codec;
    lumoro::video::H264EncoderSettings settings;
    settings.width = 640;
    settings.height = 360;
    settings.frameRate = 15;
    settings.bitRate = 1000000;
    settings.keyInterval = 100000;  // no key frame unless asked for
    std::string error;
    ASSERT_TRUE(codec.openEncoder(settings, error)) << error;
    std::vector<uint8_t> grey(I420Picture::bytes(640, 360), 128);
    std::memset(grey.data(), 150, 640 * 360);
    const lumoro::video::H264Packetizer packetizer;
    const lumoro::media::NetAddress to = local->rtp->localRtp();
    auto filled = [&] {
        const auto active = primary.activeSubStreams();
        return active.size() == 1 && primary.remoteFrames().slot(active[0].frameIndex).display > 0;
    };
    // The stream's first picture, its key frame, is never sent: the receiver joins after it.
    std::vector<lumoro::video::EncodedPicture> encoded;
    ASSERT_TRUE(codec.encode(grey.data(), 0, true, encoded));
    encoded.clear();
    uint16_t sequence = 700;
    uint32_t timestamp = 9000;
    int answered = 0, keyFramesSent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int n = 1; !filled() && std::chrono::steady_clock::now() < deadline; ++n, timestamp += 6000) {
        const bool asked = requests.load() > answered;
        if (asked) answered = requests.load();
        codec.encode(grey.data(), n * 66, asked, encoded);
        for (const auto& picture : encoded) {
            keyFramesSent += picture.key;
            const auto payloads = packetizer.packetize(picture.annexB);
            for (size_t i = 0; i < payloads.size(); ++i)
                far.send(to, rtpPacket(13, sequence++, timestamp, i + 1 == payloads.size(), payloads[i], 0x55667788u));
        }
        encoded.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(filled()) << "requests " << requests.load() << ", key frames sent " << keyFramesSent;
    EXPECT_GE(requests.load(), 1);
    EXPECT_GE(keyFramesSent, 1);
    EXPECT_GT(primary.counter(StreamCounter::SubStreamKeyWaits), 0u);
    local.reset();
    resetEngineGlobals();
}

}  // namespace
