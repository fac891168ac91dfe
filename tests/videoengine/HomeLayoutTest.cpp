// The home layout (style 0): the picture a side sends with its downstream
// legs' pictures placed the way the composing side asked, the local inset,
// and the black band a sender leaves on the right of a smaller picture.

#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "videoengine/HomeMosaic.h"
#include "videoengine/LayoutState.h"
#include "videoengine/LocalInset.h"
#include "videoengine/ScreenSizeAdjust.h"
#include "videoengine/StreamGroup.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

constexpr uint8_t kHomeLocal = 200, kOwnLeg = 60, kDownstream = 120;

// Refills a picture in place (views of it stay valid).
void refill(std::vector<uint8_t>& p, int w, int h, uint8_t luma)
{
    std::memset(p.data(), luma, size_t(w) * size_t(h));
    std::memset(p.data() + size_t(w) * size_t(h), 128, p.size() - size_t(w) * size_t(h));
}

TEST(HomeMosaicPlacementTest, TilesFollowTheComposingSidesLayout)
{
    struct Case {
        int e, mode, hostStyle;
        TileRect want;
    };
    // 256 x 144 tiles in 1280 x 720.
    for (const Case& c : {Case{1, 0, 2, {256, 576, 256, 144}},   // bottom row
                          Case{2, 0, 3, {0, 288, 256, 144}},     // left column
                          Case{0, 0, 4, {1024, 0, 256, 144}},    // right column
                          Case{1, 3, 0, {1024, 144, 256, 144}},  // right column by the mode
                          Case{6, 1, 0, {256, 144, 256, 144}},   // rows of five
                          Case{9, 0, 3, {0, 576, 256, 144}}}) {  // past the bottom: kept inside
        SCOPED_TRACE(testing::Message() << "tile " << c.e << " mode " << c.mode << " host " << c.hostStyle);
        const TileRect r = HomeMosaic::tilePosition(c.e, c.mode, c.hostStyle, 256, 144, 1280, 720);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
    }
}

class HomeLayoutTest : public ConferenceGroupTest {
protected:
    void SetUp() override
    {
        ConferenceGroupTest::SetUp();
        makeGroup(1);
    }
    void fill(int slot, int w, int h, uint8_t luma)
    {
        const auto picture = solidPicture(w, h, luma);
        std::memcpy(primary().remoteFrames().buffer(slot), picture.data(), picture.size());
        primary().remoteFrames().setPicture(slot, uint32_t(w), uint32_t(h));
    }
    HomeMosaic mosaic;
};

TEST_F(HomeLayoutTest, ADownstreamLegsPictureGoesWhereTheComposingSideAskedAndTheUpstreamOneIsNotSentBack)
{
    // The composing side shows a bottom row and asked this side for 256 x 144 tiles.
    LayoutState::shared().hostLayoutStyle = 2;
    primary().fields().requestedWidth = 256;
    primary().fields().requestedHeight = 144;
    fill(primary().frameIndex(), 1280, 720, kOwnLeg);    // what the composing side sent us
    fill(streams[1]->stream->frameIndex(), 256, 144, kDownstream);  // the downstream leg's picture
    auto frame = solidPicture(1280, 720, kHomeLocal);
    const I420Picture picture{frame.data(), 1280, 720};
    const auto members = StreamGroup::shared().members();
    ASSERT_TRUE(mosaic.compose(picture, gatherScene(primary(), *members), primary(), {1280, 720}));
    EXPECT_EQ(picture.lumaAt(128, 648), kDownstream);  // tile 0 of the bottom row
    EXPECT_EQ(picture.lumaAt(253, 720 - 3), kDownstream);  // up to its 2-pixel seam
    EXPECT_EQ(picture.lumaAt(400, 648), kHomeLocal);        // no second tile: the upstream picture is left out
    EXPECT_EQ(picture.lumaAt(640, 300), kHomeLocal);
    // Slot 0 keeps a fifth of the shown picture for the inset.
    const RemoteFrameSlot thumb = primary().remoteFrames().slot(0);
    EXPECT_EQ(thumb.width, 256u);
    EXPECT_EQ(thumb.height, 144u);
    EXPECT_NEAR(primary().remoteFrames().buffer(0)[100], kHomeLocal, 2);
    // Asked for a quarter picture (mode 1): the local picture shrinks to the top-left tile, the leg follows it.
    primary().fields().encodeSizeMode = 1;
    primary().fields().requestedWidth = 640;
    primary().fields().requestedHeight = 360;
    refill(frame, 1280, 720, kHomeLocal);
    ASSERT_TRUE(mosaic.compose(picture, gatherScene(primary(), *members), primary(), {1280, 720}));
    EXPECT_EQ(picture.lumaAt(320, 180), kHomeLocal);
    EXPECT_EQ(picture.lumaAt(960, 180), kDownstream);
    EXPECT_EQ(picture.lumaAt(320, 540), 0);
}

TEST(LocalInsetTest, TheThumbnailSitsTopLeftInsideABlackMargin)
{
    EXPECT_EQ(localInsetSize(704, 576).width, 128u);
    EXPECT_EQ(localInsetSize(704, 576).height, 96u);
    EXPECT_EQ(localInsetSize(1920, 1088).height, 216u);
    auto shown = solidPicture(1280, 720, 90);
    auto thumb = solidPicture(256, 144, kHomeLocal);
    ASSERT_TRUE(drawLocalInset({shown.data(), 1280, 720}, {thumb.data(), 256, 144}));
    const I420Picture p{shown.data(), 1280, 720};
    for (auto [x, y] : {std::pair{10, 0}, {10, 1}, {0, 50}, {1, 50}, {254, 50}, {255, 50}}) EXPECT_EQ(p.lumaAt(x, y), 0);
    EXPECT_EQ(p.lumaAt(2, 2), kHomeLocal);
    EXPECT_EQ(p.lumaAt(253, 143), kHomeLocal);
    EXPECT_EQ(p.lumaAt(256, 50), 90);
    EXPECT_EQ(p.lumaAt(50, 144), 90);
    EXPECT_FALSE(drawLocalInset({shown.data(), 8, 8}, {thumb.data(), 256, 144}));
}

TEST(ScreenSizeAdjustTest, ABlackBandOnTheRightIsCutAndTheContentZoomedBack)
{
    std::vector<uint8_t> scratch;
    std::atomic<uint32_t> count{0};
    // 960 x 540 of content in a 1280 x 720 frame: the band is a quarter of the width.
    auto frame = solidPicture(1280, 720, 0);
    const I420Picture p{frame.data(), 1280, 720};
    for (int y = 0; y < 540; ++y) std::memset(frame.data() + size_t(y) * 1280, 150, 960);
    EXPECT_EQ(check_and_adjust_screen_size(count, p, 1280, 720, 1280, 720, scratch), ScreenAdjust::Cropped);
    EXPECT_EQ(p.lumaAt(1279, 30), 150);
    EXPECT_EQ(p.lumaAt(640, 719), 150);
    // A band narrower than a sixth of the width is left alone.
    refill(frame, 1280, 720, 150);
    for (int y = 0; y < 720; ++y) std::memset(frame.data() + size_t(y) * 1280 + 1180, 0, 100);
    EXPECT_EQ(check_and_adjust_screen_size(count, p, 1280, 720, 1280, 720, scratch), ScreenAdjust::None);
    EXPECT_EQ(p.lumaAt(1200, 30), 0);
    // A picture wider than the target without a band is scaled down into the top-left.
    refill(frame, 1280, 720, 150);
    EXPECT_EQ(check_and_adjust_screen_size(count, p, 640, 360, 1280, 720, scratch), ScreenAdjust::ScaledDown);
    EXPECT_EQ(p.lumaAt(600, 300), 150);
    EXPECT_EQ(p.lumaAt(700, 300), 0);
    // From the 202nd call after a layout change nothing is looked at.
    count = 201;
    refill(frame, 1280, 720, 0);
    for (int y = 0; y < 540; ++y) std::memset(frame.data() + size_t(y) * 1280, 150, 960);
    EXPECT_EQ(check_and_adjust_screen_size(count, p, 1280, 720, 1280, 720, scratch), ScreenAdjust::None);
    // Tiny or odd pictures are refused without touching anything outside them.
    auto tiny = solidPicture(16, 16, 0);
    count = 0;
    EXPECT_EQ(check_and_adjust_screen_size(count, {tiny.data(), 16, 16}, 16, 16, 1280, 720, scratch),
              ScreenAdjust::None);
}

TEST(ScreenSizeAdjustTest, MeasuredSizesSnapToTheStandardOnes)
{
    for (auto [in, out] : {std::pair{425, 426}, {330, 320}, {650, 640}, {1913, 1920}, {200, 200}, {500, 500}})
        EXPECT_EQ(snapContentWidth(in), out) << in;
    for (auto [in, out] : {std::pair{538, 540}, {719, 720}, {95, 96}, {300, 300}}) EXPECT_EQ(snapContentHeight(in), out) << in;
}

}  // namespace
