// Input from peers and callers that the picture must survive: received
// pictures of any size, desktop images of any size and row length, and the
// capture settings as they are stored.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "videoengine/CaptureSettings.h"
#include "videoengine/DecodedPictures.h"
#include "videoengine/DesktopShare.h"
#include "videoengine/FrameComposer.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/RemotePictures.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

// Feeds boundary and out-of-range sizes to the entry points and checks two things: the returned
// status, and what is left in the shared state afterwards. Each fixture test starts from a group
// with one added leg, reached as streams[1], whose frame index names the slot in the primary where
// its picture is recorded. Layout style and desktop picture are process-wide, so tests set the
// style they need and TearDown clears the desktop picture. The capture settings test needs no
// group.
class BadInputTest : public ConferenceGroupTest {
protected:
    void SetUp() override
    {
        ConferenceGroupTest::SetUp();
        makeGroup(1);
    }
    void TearDown() override
    {
        DesktopSharePicture::shared().clear();
        ConferenceGroupTest::TearDown();
    }
};

TEST_F(BadInputTest, ReceivedPicturesOutsideTheKnownSizesAreRefused)
{
    struct Case {
        uint32_t bytes;
        int status;
    };
    const int slot = (*streams[1])->frameIndex();
    // 3133441 is one byte more than an I420 picture of 1920 x 1088 (1920 * 1088 * 3 / 2 =
    // 3133440).
    for (const Case& c : {Case{320 * 180 * 3 / 2, kSuccess}, Case{1920 * 1080 * 3 / 2, kSuccess}, Case{0, kInvalidArgument},
                          Case{3133441, kInvalidArgument}, Case{120 * 90 * 3 / 2, kInvalidArgument},
                          Case{77, kInvalidArgument}}) {
        // Without this reset, the width recorded by an accepted case would still be there when the
        // next refused case expects 0.
        primary().remoteFrames().setPicture(slot, 0, 0);
        EXPECT_EQ(pjmedia_vid_stream_set_remote_vid_frame(&primary(), slot, c.bytes), c.status) << c.bytes;
        if (c.status != kSuccess) EXPECT_EQ(primary().remoteFrames().slot(slot).width, 0u) << c.bytes;
    }
    // The byte count is a valid one here, so the refusal comes from the slot number 36, and on the
    // next line from the null stream.
    EXPECT_EQ(pjmedia_vid_stream_set_remote_vid_frame(&primary(), 36, 320 * 180 * 3 / 2), kInvalidArgument);
    EXPECT_EQ(pjmedia_vid_stream_set_remote_vid_frame(nullptr, 2, 320 * 180 * 3 / 2), kInvalidArgument);
    // Null is accepted by this call. Only a byte count is passed, so the width of 640 is derived
    // from it: 345600 bytes are 640 x 360.
    EXPECT_EQ(pjmedia_vid_set_decoded_buffer(nullptr, 640 * 360 * 3 / 2, slot), kSuccess);
    EXPECT_EQ(primary().remoteFrames().slot(slot).width, 640u);
    // Whatever size is recorded, every layout draws inside the frame.
    primary().remoteFrames().setPicture(slot, 1920, 1088);
    // Nothing is expected of the pixels: a style passes when it draws sources larger than its 1280
    // x 720 frame and returns.
    for (int style : {2, 3, 4, 5, 6, 7}) {
        pjmedia_vid_set_display_layout_mode(style);
        std::vector<uint8_t> frame(1280 * 720 * 3 / 2, 16);
        FrameComposer composer;
        const auto scene = gatherScene(primary(), *StreamGroup::shared().members());
        if (style == 6) composer.composeGrid({frame.data(), 1280, 720}, scene);
        else composer.composeMainPlusSmall({frame.data(), 1280, 720}, scene, &primary());
    }
}

TEST_F(BadInputTest, DesktopImagesOfAnySizeAreConvertedOrRefused)
{
    std::vector<uint8_t> pixels(size_t(1920) * 1080 * 4, 0x80);
    // Success here does not mean stored: copyInto below still finds no picture.
    EXPECT_EQ(pjmedia_vid_stream_set_ds_image(nullptr, 1, pixels.data(), 1920 * 4, 1920, 1080), kSuccess);  // not sharing
    std::vector<uint8_t> frame(1280 * 720 * 3 / 2);
    EXPECT_FALSE(DesktopSharePicture::shared().copyInto(frame.data(), frame.size()));
    pjmedia_vid_stream_start_ds(nullptr);
    EXPECT_EQ(primary().fields().docShare, 1);
    EXPECT_EQ(primary().fields().activeTalker, 0);
    struct Case {
        int width, height, rowBytes, status;
    };
    // Four bytes a pixel: 1920 needs rows of 7680, so 100 is too short. The first case has full
    // rows (100 * 4 = 400) and is refused all the same.
    for (const Case& c : {Case{100, 50, 400, kInvalidOperation}, Case{101, 50, 404, kSuccess}, Case{1920, 1080, 7680, kSuccess},
                          Case{333, 77, 1332, kSuccess}, Case{1920, 1080, 100, kInvalidOperation},
                          Case{-5, 100, 100, kInvalidOperation}, Case{100000, 2, 400000, kInvalidOperation}}) {
        EXPECT_EQ(pjmedia_vid_stream_set_ds_image(nullptr, c.width % 2 ? 2 : 1, pixels.data(), c.rowBytes, c.width, c.height),
                  c.status)
            << c.width << "x" << c.height;
    }
    // The last three images were refused, yet a picture is still there: a refusal does not discard
    // the one accepted before.
    EXPECT_TRUE(DesktopSharePicture::shared().copyInto(frame.data(), frame.size()));
    EXPECT_FALSE(DesktopSharePicture::shared().copyInto(frame.data(), 1000));
    pjmedia_vid_stream_stop_ds(nullptr);
    EXPECT_EQ(primary().fields().docShare, 0);
}

TEST(CaptureSettingsTest, ValuesAreStoredAsGiven)
{
    set_open_gl_rotation(89.9f);
    // The angle is cut to a whole number, not rounded: 89.9 gives 89.
    EXPECT_EQ(CaptureSettings::shared().openGlRotateZ, 89);
    setIOSPreviewRect(1, 2, 3, 4);
    EXPECT_EQ(CaptureSettings::shared().previewHeight, 4);
    lumoro_start_ds();
    EXPECT_EQ(CaptureSettings::shared().dsStarted, 1);
    lumoro_stop_ds();
    EXPECT_EQ(CaptureSettings::shared().dsStarted, 0);
    lumoro_set_android_screen_width_and_height(1080, 1920);
    EXPECT_EQ(CaptureSettings::shared().screenSet, 1);
    int device = 0;
    void* back = nullptr;
    lumoro_set_ios_slides_dev(&device);
    lumoro_get_ios_slides_dev(&back);
    EXPECT_EQ(back, &device);
    // The setting holds the address of a local variable, so it must be reset before the test
    // returns.
    lumoro_set_ios_slides_dev(nullptr);
}

TEST_F(BadInputTest, DecodedPicturesOfAnySizeNeverRunPastTheirSlot)
{
    LayoutState::shared().layoutStyle = 6;
    ConferenceStream& leg = **streams[1];
    const int slot = leg.frameIndex();
    DecodedPictures decoded(0);
    struct Case {
        int w, h;
        uint32_t wantW, wantH;  // what the slot holds afterwards (0: nothing recorded)
    };
    // Too small for a tile, refused by the size rule, the oversized camera cut to 1920 x 1080.
    for (const Case& c : {Case{100, 80, 0, 0}, Case{128, 1000, 0, 0}, Case{2592, 1520, 1920, 1080}, Case{320, 180, 320, 180}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Each size must record its own result, not pass on what the previous one left.
        primary().remoteFrames().clearSize(slot);
        std::vector<uint8_t> picture(size_t(c.w) * size_t(c.h) * 3 / 2, 90);
        // The first 39 decoded pictures are not shown, so a single one would prove nothing; 45 get
        // past that.
        for (int n = 0; n < 45; ++n) decoded.pictureDecoded(leg, picture.data(), picture.size(), c.w, c.h, n * 66);
        EXPECT_EQ(primary().remoteFrames().slot(slot).width, c.wantW);
        EXPECT_EQ(primary().remoteFrames().slot(slot).height, c.wantH);
    }
    EXPECT_GT(decoded.displayRate(), 0u);
    // At home the primary keeps what it shows in its display copy; nothing larger than a 1920 x 1088 picture.
    LayoutState::shared().layoutStyle = 0;
    // 2048 x 1020 also comes to 3133440 bytes, so the buffer is one byte over the limit, and
    // take() must find nothing.
    std::vector<uint8_t> huge(3133441, 1);
    decoded.pictureDecoded(primary(), huge.data(), huge.size(), 2048, 1020, 10000);
    std::vector<uint8_t> out;
    int w = 0, h = 0;
    EXPECT_EQ(decoded.display().take(out, w, h), 0u);
}

}  // namespace
