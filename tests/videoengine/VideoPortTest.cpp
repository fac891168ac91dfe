// Video ports on a virtual camera and the do-nothing handle, and the two
// default-parameter sets of the video codecs.

#include <gtest/gtest.h>

#include <atomic>

#include "EngineTestSupport.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/video/CameraCatalog.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/Status.h"
#include "videoengine/VideoCodecManager.h"
#include "videoengine/VideoPort.h"
#include "videoengine/VideoPortClock.h"

using namespace enginetest;
using namespace lumoro;
using namespace lumoro::videoengine;

namespace {

// Checks the video port and codec manager functions through their return codes and the values read
// back. The fixture lists one virtual camera in the user defaults before each port test and
// removes it afterwards. The capture test takes a port through create, connect, start, stop,
// disconnect and destroy, counting frames both at an encoder hook and at the port's own callback.
// The codec test needs no camera: it stores parameter sets and reads back which one answers for
// each slot.
class VideoPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineGlobals();
        plat::UserDefaults::standard().set(
            video::kVirtualCamerasKey,
            plat::Value::array({plat::Value{{"name", "Port Camera"}, {"pattern", "color=c=red:size=640x360:rate=15"}}}));
    }
    void TearDown() override
    {
        plat::UserDefaults::standard().remove(video::kVirtualCamerasKey);
        resetEngineGlobals();
    }
};

}  // namespace

TEST_F(VideoPortTest, TheAllOnesHandleDoesNothingAndANullPortIsRefused)
{
    // Calls that return a status report success on this handle and getters return null, so callers
    // need no special case for it. A null port differs: start and connect refuse it with
    // kInvalidArgument, while destroy accepts both.
    EXPECT_EQ(pjmedia_vid_port_connect(kNoVideoPort, nullptr, 0), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_disconnect(kNoVideoPort), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_start(kNoVideoPort), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_stop(kNoVideoPort), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_set_clock_src(kNoVideoPort, nullptr), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_get_stream(kNoVideoPort), nullptr);
    EXPECT_EQ(pjmedia_vid_port_get_passive_port(kNoVideoPort), nullptr);
    EXPECT_EQ(pjmedia_vid_port_get_clock_src(kNoVideoPort), nullptr);
    EXPECT_EQ(pjmedia_vid_port_get_connected_port(kNoVideoPort), nullptr);
    EXPECT_EQ(pjmedia_vid_port_is_running(kNoVideoPort), 0);
    EXPECT_EQ(pjmedia_vid_port_destroy(kNoVideoPort), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_destroy(nullptr), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_start(nullptr), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_port_connect(nullptr, nullptr, 0), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_port_get_stream(nullptr), nullptr);

    VideoPortParam param;
    // A value other than the default is planted first, so the 0 read back shows that the call
    // wrote the field.
    param.direction = 7;
    pjmedia_vid_port_param_default(&param);
    EXPECT_EQ(param.direction, 0);
    EXPECT_TRUE(param.active);
    VideoPort* port = nullptr;
    // One param object is changed step by step, and each create is refused for a different reason:
    // direction 0, then rendering with a null factory, then capture with active false.
    EXPECT_EQ(pjmedia_vid_port_create(nullptr, &param, &port), kInvalidArgument) << "no direction";
    param.direction = kRenderDirection;
    EXPECT_EQ(pjmedia_vid_port_create(nullptr, &param, &port), kInvalidArgument) << "rendering without a window";
    param.direction = kEncodeDirection;
    param.active = false;
    EXPECT_EQ(pjmedia_vid_port_create(nullptr, &param, &port), kNotSupported) << "a passive capture port";
    // Holds for all three refused creates: none of them left anything in the caller's pointer.
    EXPECT_EQ(port, nullptr);
}

TEST_F(VideoPortTest, ACapturePortFeedsItsConnectedStreamWhileItRuns)
{
    PeerSocket far;
    std::atomic<int> encoded{0};
    // The hook holds a reference to a local counter. The counter is declared before the stream, so
    // it is destroyed after it, and it is atomic because frames may be counted on another thread
    // than the one polling.
    EngineSettings::shared().setEncoderHooks(nullptr, [&](const uint8_t*, unsigned, unsigned, unsigned) {
        ++encoded;
        return 0;
    }, nullptr);
    auto stream = makeStream(far.address(), {.send = true});
    VideoPortParam param;
    pjmedia_vid_port_param_default(&param);
    param.direction = kEncodeDirection;
    // The same size and rate as the fixture's camera pattern; the callback below counts on the
    // width of 640.
    param.width = 640, param.height = 360, param.fpsNum = 15;
    VideoPort* port = nullptr;
    ASSERT_EQ(pjmedia_vid_port_create(nullptr, &param, &port), kSuccess);
    ASSERT_TRUE(port);
    ASSERT_TRUE(pjmedia_vid_port_get_stream(port) && pjmedia_vid_port_get_stream(port)->camera);
    EXPECT_EQ(pjmedia_vid_port_get_dev_stream(port), pjmedia_vid_port_get_stream(port));
    EXPECT_EQ(pjmedia_vid_port_get_passive_port(port), nullptr);
    EXPECT_EQ(pjmedia_vid_port_frame_buf_size(port), kSmallestFrameBuffer);
    ASSERT_EQ(pjmedia_vid_port_connect(port, stream->stream.get(), 0), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_get_connected_port(port), stream->stream.get());
    std::atomic<int> seen{0};
    // Adds 1 for a frame 640 wide and 0 for any other, so frames of a wrong size would let the
    // wait below run out. It is set before the start so that no early frame is missed.
    pjmedia_vid_port_set_cb(port, {[&](const video::VideoFrame& f) { seen += f.width == 640; }, nullptr});

    EXPECT_EQ(pjmedia_vid_port_is_running(port), 0);
    EXPECT_EQ(pjmedia_vid_port_start(port), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_is_running(port), 1);
    EXPECT_TRUE(waitFor([&] { return encoded > 5 && seen > 5; }, 15)) << encoded.load() << " " << seen.load();
    EXPECT_EQ(pjmedia_vid_port_stop(port), kSuccess);
    // The count is read after the stop, with room for two frames already on their way: from 8, a
    // count of 10 still passes and 11 fails.
    const int stopped = encoded;
    EXPECT_FALSE(waitFor([&] { return encoded > stopped + 2; }, 1)) << "a stopped port still feeds its stream";

    // A non-null dummy address, never followed; reading null afterwards shows that the call
    // overwrote it.
    VideoPortDevice* remote = reinterpret_cast<VideoPortDevice*>(1);
    EXPECT_EQ(pjmedia_vid_port_rmt_cam_vid_stream(port, &remote), kSuccess);
    EXPECT_EQ(remote, nullptr);
    EXPECT_EQ(pjmedia_vid_port_adjust_frame_buf_size(port, 1000), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_frame_buf_size(port), 1000u);
    // The other source starts 250 ms before the port's own, and the difference comes out positive:
    // with a port start of 1000 and a source start of 750 it is 250.
    VideoClockSource other{pjmedia_vid_port_get_clock_src(port)->startMs - 250};
    EXPECT_EQ(pjmedia_vid_port_set_clock_src(port, &other), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_clock_difference_ms(port), 250);
    EXPECT_EQ(pjmedia_vid_port_disconnect(port), kSuccess);
    EXPECT_EQ(pjmedia_vid_port_get_connected_port(port), nullptr);
    EXPECT_EQ(pjmedia_vid_port_destroy(port), kSuccess);

    // A destroyed port's handle is refused by every operation, never followed.
    EXPECT_EQ(pjmedia_vid_port_get_dev_stream(port), nullptr);
    EXPECT_EQ(pjmedia_vid_port_get_stream(port), nullptr);
    // The stream is still alive here, so the refusals come from the port handle alone. They match
    // the answers for a null port.
    EXPECT_EQ(pjmedia_vid_port_start(port), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_port_connect(port, stream->stream.get(), 0), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_port_is_running(port), 0);
    EXPECT_EQ(pjmedia_vid_port_destroy(port), kSuccess) << "a second destroy frees nothing";
    EXPECT_EQ(pjmedia_vid_port_get_dev_stream(kNoVideoPort), nullptr);
    EXPECT_EQ(pjmedia_vid_port_get_dev_stream(nullptr), nullptr);
}

TEST(VideoCodecManagerTest, TheSecondSetAnswersTheSecondSlotAndTheFactoryTheRest)
{
    VideoCodecManager manager;
    const VidCodecInfo h264{"H264", 97};
    VidCodecParam main, slides, out;
    // The two bit rates differ so that avgBps tells which stored set answered.
    main.encodeWidth = 1280, main.avgBps = 768000;
    slides.encodeWidth = 1280, slides.encodeFps = 5, slides.avgBps = 256000;
    // Only the first stored: the second slot asks the factory.
    ASSERT_EQ(pjmedia_vid_codec_mgr_set_default_param(&manager, &h264, &main, 0), kSuccess);
    ASSERT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, &h264, &out, 1), kSuccess);
    EXPECT_EQ(out.avgBps, 768000);
    // The first set also has 768000, so the bit rate alone can't tell it from the factory's
    // answer. The profile, which this test never sets on a stored set, is checked for that reason.
    EXPECT_EQ(out.profileLevelId, "42e01f") << "not the factory's defaults";
    ASSERT_EQ(pjmedia_vid_codec_mgr_set_default_param(&manager, &h264, &slides, 1), kSuccess);
    ASSERT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, &h264, &out, 1), kSuccess);
    EXPECT_EQ(out.encodeFps, 5);
    EXPECT_EQ(out.avgBps, 256000);
    // The getter without a slot keeps answering from the first set after a second one is stored.
    ASSERT_EQ(pjmedia_vid_codec_mgr_get_default_param(&manager, &h264, &out), kSuccess);
    EXPECT_EQ(out.avgBps, 768000);
    // The id is matched ignoring case; the payload type is part of it.
    const VidCodecInfo lower{"h264", 97}, other{"H264", 96};
    // Slot 7 gets the second set, just as slot 1 does.
    ASSERT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, &lower, &out, 7), kSuccess);
    EXPECT_EQ(out.avgBps, 256000);
    // Payload type 96 has no stored set, so the factory answers although the name matches.
    ASSERT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, &other, &out, 0), kSuccess);
    EXPECT_EQ(out.profileLevelId, "42e01f");
    // A cleared first slot hides the second.
    ASSERT_EQ(pjmedia_vid_codec_mgr_set_default_param(&manager, &h264, nullptr, 0), kSuccess);
    ASSERT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, &h264, &out, 1), kSuccess);
    EXPECT_EQ(out.profileLevelId, "42e01f");

    const VidCodecInfo vp9{"VP9", 100}, longName{std::string(40, 'X'), 97};
    EXPECT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, &vp9, &out, 0), 220080);
    // The 40-character name gets kInvalidArgument, not the code an unknown codec such as VP9 gets.
    EXPECT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, &longName, &out, 0), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, nullptr, &out, 0), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(&manager, &h264, nullptr, 0), kInvalidArgument);
    // Only the status is checked, since a null manager doesn't read the local one filled above.
    EXPECT_EQ(pjmedia_vid_codec_mgr_get_default_param_2(nullptr, &h264, &out, 0), kSuccess) << "the shared manager";
}
