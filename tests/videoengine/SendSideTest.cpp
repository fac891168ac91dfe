// What the primary sends for each camera frame, read back at the
// application's encoder hook: the turned preview, one frame in twenty while
// only the participant list is sent, the local network cameras' mosaic with
// this side's camera in its first tile, and a forwarded camera stream in
// place of the camera.

#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "sipengine/video/H264Codec.h"
#include "videoengine/CameraMosaicQueue.h"
#include "videoengine/DisplayQueries.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/ForwardedCamera.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/PictureSwitches.h"
#include "videoengine/RtpWire.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/VideoEngineApi.h"

using namespace enginetest;
using namespace lumoro::videoengine;
namespace video = lumoro::video;

namespace {

constexpr int kW = 1280, kH = 720;

video::VideoFrame cameraFrame(uint8_t left, uint8_t right)
{
    video::VideoFrame f;
    f.width = kW;
    f.height = kH;
    f.data = solidPicture(kW, kH, left);
    for (int y = 0; y < kH; ++y) std::memset(f.data.data() + size_t(y) * kW + kW / 2, right, kW / 2);
    return f;
}

class SendSideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineGlobals();
        EngineSettings::shared().setEncoderHooks(nullptr,
                                                 [this](const uint8_t* data, unsigned w, unsigned h, unsigned size) {
                                                     ++encoded;
                                                     if (w == kW && h == kH) sent.assign(data, data + size);
                                                     return 0;
                                                 },
                                                 nullptr);
        peer = std::make_unique<PeerSocket>();
        local = makeStream(peer->address(), {.width = kW, .height = kH, .send = true});
        ASSERT_TRUE(local);
    }
    void TearDown() override
    {
        local.reset();
        pjmedia_vid_set_preview_rotate(0);
        set_participant_only(0);
        EngineSettings::shared().rtspCameraCount = 0;
        resetEngineGlobals();
    }
    uint8_t sentLuma(int x, int y) const { return sent[size_t(y) * kW + size_t(x)]; }

    std::unique_ptr<PeerSocket> peer;
    std::unique_ptr<TestStream> local;
    int encoded = 0;
    std::vector<uint8_t> sent;
};

TEST_F(SendSideTest, AQuarterTurnSendsTheTurnedPictureAsACentredSquare)
{
    const auto camera = cameraFrame(50, 200);
    pjmedia_vid_set_preview_rotate(90);
    (*local)->sendPicture(camera);
    ASSERT_EQ(sent.size(), I420Picture::bytes(kW, kH));
    EXPECT_EQ(sentLuma(279, 360), 0);
    EXPECT_EQ(sentLuma(999 + 1, 360), 0);
    // The square stands between x = 280 and 999; the camera's left half is now its bottom.
    EXPECT_EQ(sentLuma(640, 100), 200);
    EXPECT_EQ(sentLuma(640, 620), 50);
    pjmedia_vid_set_preview_rotate(270);
    (*local)->sendPicture(camera);
    EXPECT_EQ(sentLuma(279, 360), 0);
    EXPECT_EQ(sentLuma(640, 100), 50);
    EXPECT_EQ(sentLuma(640, 620), 200);
    pjmedia_vid_set_preview_rotate(180);
    (*local)->sendPicture(camera);
    EXPECT_EQ(sentLuma(100, 360), 200);
    EXPECT_EQ(sentLuma(1200, 360), 50);
}

TEST_F(SendSideTest, OnlyTheParticipantListSendsOneFrameInTwenty)
{
    set_participant_only(1);
    const auto camera = cameraFrame(90, 90);
    std::vector<int> passed;
    for (int frame = 1; frame <= 45; ++frame) {
        const int before = encoded;
        (*local)->sendPicture(camera);
        if (encoded > before) passed.push_back(frame);
    }
    EXPECT_EQ(passed, (std::vector<int>{1, 21, 41}));
}

TEST_F(SendSideTest, TheCameraMosaicReplacesThePictureWithTheLocalCameraInItsFirstTile)
{
    pjmedia_vid_set_rtsp_count(1);
    const auto camera = cameraFrame(200, 200);
    // No mosaic yet: the camera picture goes out as it is.
    (*local)->sendPicture(camera);
    EXPECT_EQ(sentLuma(1000, 100), 200);
    // The cameras' mosaic arrives at half the size; it is scaled up to the conference picture.
    const auto mosaic = solidPicture(640, 360, 90);
    ASSERT_EQ(pjmedia_vid_stream_put_encoded_frame_4(local->stream.get(), mosaic.data(), mosaic.size()), kSuccess);
    (*local)->sendPicture(camera);
    // Two pictures in the mosaic: the local one is the first tile, W x H moved down by H/2.
    EXPECT_EQ(sentLuma(300, 400), 200);
    EXPECT_EQ(sentLuma(300, 100), 90);
    EXPECT_EQ(sentLuma(1000, 400), 90);
    // The last mosaic stays until the next; without the local camera only the mosaic is sent.
    pjmedia_vid_use_local_camera(0);
    (*local)->sendPicture(camera);
    EXPECT_EQ(sentLuma(300, 400), 90);
    pjmedia_vid_use_local_camera(1);
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame_4(local->stream.get(), mosaic.data(), 1000), kInvalidArgument);
}

// The NAL units of one encoded solid picture, without their start codes (the encoder's version
// message is left out: a network camera does not send one).
std::vector<std::vector<uint8_t>> encodedUnits(uint8_t luma)
{
    video::H264Codec codec;
    std::string error;
    video::H264EncoderSettings settings;
    settings.width = kW;
    settings.height = kH;
    settings.frameRate = 15;
    settings.bitRate = 4000000;
    EXPECT_TRUE(codec.openEncoder(settings, error)) << error;
    const auto picture = solidPicture(kW, kH, luma);
    std::vector<video::EncodedPicture> out;
    for (int i = 0; i < 60 && out.empty(); ++i) codec.encode(picture.data(), i, i == 0, out);
    std::vector<std::vector<uint8_t>> units;
    if (out.empty()) return units;
    const auto& b = out[0].annexB;
    size_t at = 0;
    auto startCode = [&](size_t i) { return i + 3 <= b.size() && b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1; };
    while (at < b.size() && !startCode(at)) ++at;
    while (at < b.size()) {
        const size_t begin = at + 3;
        size_t end = begin;
        while (end < b.size() && !startCode(end)) ++end;
        size_t last = end;
        while (last > begin && b[last - 1] == 0) --last;  // a four-byte start code's leading zero
        if (last > begin && (b[begin] & 0x1f) != 6) units.emplace_back(b.begin() + long(begin), b.begin() + long(last));
        at = end;
    }
    return units;
}

TEST_F(SendSideTest, AForwardedCameraIsSentAsItIsAtHomeAndStandsInForTheCameraInTheGrid)
{
    const auto units = encodedUnits(80);
    ASSERT_GE(units.size(), 2u);
    ConferenceStream* primary = local->stream.get();
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame_2(primary, units[0].data(), units[0].size()), kInvalidOperation);
    ASSERT_EQ(pjmedia_vid_stream_start_remote_frame(primary), kSuccess);
    EXPECT_EQ(pjmedia_vid_stream_start_remote_frame(primary), kInvalidArgument);
    // At home the camera's frames are not sent; the forwarded access unit goes out as main video.
    const auto camera = cameraFrame(200, 200);
    (*local)->sendPicture(camera);
    EXPECT_EQ(encoded, 0);
    for (const auto& u : units) pjmedia_vid_stream_put_encoded_frame_2(primary, u.data(), u.size());
    EXPECT_FALSE(peer->receiveType(kMainVideoPayload, 5000).empty());
    // In the grid the forwarded picture is decoded and takes the camera's tile.
    pjmedia_vid_set_display_layout_mode(6);
    for (const auto& u : units) pjmedia_vid_stream_put_encoded_frame_2(primary, u.data(), u.size());
    (*local)->sendPicture(camera);
    ASSERT_EQ(encoded, 1);
    const TileRect first = gridTile(0, 2, kW, kH);
    const int luma = sentLuma(first.x + first.width / 2, first.y + first.height / 2);
    EXPECT_NEAR(luma, 80, 6);
    EXPECT_EQ(pjmedia_vid_stream_stop_remote_frame(primary), kSuccess);
    EXPECT_EQ(LayoutState::shared().layoutStyle, 0);
    // A unit longer than any access unit is dropped whole.
    ASSERT_EQ(pjmedia_vid_stream_start_remote_frame(primary), kSuccess);
    std::vector<uint8_t> huge(ForwardedCamera::kLongestAccessUnit + 10, 0x41);
    EXPECT_EQ(pjmedia_vid_stream_put_encoded_frame_2(primary, huge.data(), huge.size()), kSuccess);
}

TEST_F(SendSideTest, SupportModeKeepsEachComposedPictureForTheApplication)
{
    EngineSettings::shared().isSupportMode = 1;
    (*local)->sendPicture(cameraFrame(70, 170));
    EngineSettings::shared().isSupportMode = 0;
    std::vector<uint8_t> kept;
    int w = 0, h = 0;
    ASSERT_EQ(pjmedia_vid_get_display_buf(kept, &w, &h), 0);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    EXPECT_EQ(kept[size_t(kH / 2) * kW + 10], 70);
    EXPECT_EQ(kept[size_t(kH / 2) * kW + kW - 10], 170);
    // The enquiries without a window or sub-streams.
    EXPECT_EQ(vid_group_get_stream_ex(3), -1);
    size_t size = 5;
    EXPECT_EQ(pjmedia_vid_stream_copy_display_vid_frame(local->stream.get(), kept, &size), kInvalidArgument);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(pjmedia_vid_get_output_window_param(nullptr), 1);
    EXPECT_EQ(pjmedia_vid_dev_stream_snd_put_frame(nullptr, nullptr, 0), 70006);
    int dw = 0, dh = 0;
    pjmedia_vid_get_primary_stream_width_and_height(&dw, &dh);
    EXPECT_EQ(dw, kW);
    EXPECT_EQ(dh, kH);
}

}  // namespace
