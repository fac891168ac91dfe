// The composed conference picture: four solid-colour sources (the local
// camera and three received pictures) drawn in the styles with tiles, read
// back at each tile's centre and at the black seams between them, and the
// aspect-keeping scaler the composition and the display use.

#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "videoengine/FrameComposer.h"
#include "videoengine/KeepRatioScaler.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TileGeometry.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

constexpr uint8_t kLocal = 200, kPrimary = 60, kFirstLeg = 120, kSecondLeg = 160;

class CompositionTest : public ConferenceGroupTest {
protected:
    void SetUp() override
    {
        ConferenceGroupTest::SetUp();
        makeGroup(2);
        // The received pictures, at half the frame each, in the primary's slots 1 to 3.
        ConferenceStream& primary = **streams[0];
        const uint8_t colours[] = {kPrimary, kFirstLeg, kSecondLeg};
        for (int slot = 1; slot <= 3; ++slot) {
            const auto picture = solidPicture(640, 360, colours[slot - 1]);
            std::memcpy(primary.remoteFrames().buffer(slot), picture.data(), picture.size());
            primary.remoteFrames().setPicture(slot, 640, 360);
        }
    }
    // The local camera picture composed in a style.
    I420Picture compose(int style)
    {
        pjmedia_vid_set_display_layout_mode(style);
        frame = solidPicture(1280, 720, kLocal);
        const I420Picture picture{frame.data(), 1280, 720};
        ConferenceStream& primary = **streams[0];
        const CompositionScene scene = gatherScene(primary, *StreamGroup::shared().members());
        if (style == 6) composer.composeGrid(picture, scene);
        else composer.composeMainPlusSmall(picture, scene, &primary);
        return picture;
    }
    std::vector<uint8_t> frame;
    FrameComposer composer;
};

struct Tile {
    int x, y, w, h;
    uint8_t luma;
};

// Each tile's centre shows its source; its seams stay black (right and bottom
// for the grid, every side for the small tiles).
void expectTiles(const I420Picture& p, const std::vector<Tile>& tiles, bool allSides)
{
    for (const Tile& t : tiles) {
        SCOPED_TRACE(testing::Message() << "tile at " << t.x << "," << t.y);
        EXPECT_NEAR(p.lumaAt(t.x + t.w / 2, t.y + t.h / 2), t.luma, 1);  // the box filter may round down
        const int midY = t.y + t.h / 2, midX = t.x + t.w / 2;
        EXPECT_EQ(p.lumaAt(t.x + t.w - 1, midY), 0);
        EXPECT_EQ(p.lumaAt(t.x + t.w - 2, midY), 0);
        EXPECT_NEAR(p.lumaAt(t.x + t.w - 3, midY), t.luma, 1);
        EXPECT_EQ(p.lumaAt(midX, t.y + t.h - 1), 0);
        EXPECT_EQ(p.lumaAt(midX, t.y + t.h - 2), 0);
        if (allSides) {
            EXPECT_EQ(p.lumaAt(t.x, midY), 0);
            EXPECT_EQ(p.lumaAt(t.x + 1, midY), 0);
            EXPECT_NEAR(p.lumaAt(t.x + 2, midY), t.luma, 1);
            EXPECT_EQ(p.lumaAt(midX, t.y + 1), 0);
        }
    }
}

TEST_F(CompositionTest, TheGridPutsEveryVideoInAnEqualTile)
{
    const I420Picture p = compose(6);
    expectTiles(p, {{0, 0, 640, 360, kLocal}, {640, 0, 640, 360, kPrimary}, {0, 360, 640, 360, kFirstLeg},
                    {640, 360, 640, 360, kSecondLeg}},
                false);
    EXPECT_EQ(p.u()[0], 128);
}

// The grid draws this side's picture, the frame it composes into, as it was
// before the frame turned black: the same pixels as the picture put from a
// copy into its tile, and nothing else in a frame without other videos.
TEST(GridOfThisSide, ThisSidesPictureIsDrawnFromTheFrameAsFromACopy)
{
    for (const int tiles : {1, 2, 4, 6, 9, 12, 16, 30}) {
        SCOPED_TRACE(testing::Message() << tiles << " tiles");
        std::vector<uint8_t> camera(I420Picture::bytes(1280, 720));
        for (size_t i = 0; i < camera.size(); ++i) camera[i] = uint8_t((i * 7 + i / 1280 * 3) & 0xff);
        std::vector<uint8_t> expected(camera.size());
        const I420Picture wanted{expected.data(), 1280, 720};
        wanted.fillBlack();
        placePicture({camera.data(), 1280, 720}, {0, 0, 1280, 720}, wanted, gridTile(0, tiles, 1280, 720), kGridSeam);

        CompositionScene scene;
        scene.w = 640, scene.h = 360, scene.style = 6, scene.tiles = tiles, scene.showLabels = false;
        scene.requested = {426, 240};
        FrameComposer composer;
        composer.composeGrid({camera.data(), 1280, 720}, scene);
        EXPECT_TRUE(camera == expected);
    }
}

// The grid draws black only where no picture goes: over a frame that is not
// black anywhere, every seam, free tile, centring band and the columns the
// tiles leave at the right are black, exactly as in a frame first made black
// and then drawn into (received pictures each fill a tile of their own, some
// left out as too small, some left without a picture).
TEST(GridOfThisSide, TheGapsBetweenTheTilesStayBlackWhenOnlyTheTilesAreDrawn)
{
    struct Case {
        int tiles, sources;
    } cases[] = {{2, 1}, {4, 2}, {5, 4}, {9, 8}, {9, 5}, {12, 11}, {20, 18}, {30, 29}};
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 29; ++i) pictures.push_back(solidPicture(426, 240, uint8_t(30 + 7 * i)));
    const auto tiny = solidPicture(2, 2, 250);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiles << " tiles, " << c.sources << " received");
        std::vector<uint8_t> camera(I420Picture::bytes(1280, 720));
        for (size_t i = 0; i < camera.size(); ++i) camera[i] = uint8_t(1 + (i * 5 + i / 1280) % 250);
        CompositionScene scene;
        scene.w = 640, scene.h = 360, scene.style = 6, scene.tiles = c.tiles, scene.showLabels = false;
        scene.requested = {426, 240};
        for (int i = 0; i < c.sources; ++i) {
            TileSource source;
            source.slot = i + 1;
            source.picture = i == 1 ? I420Picture{const_cast<uint8_t*>(tiny.data()), 2, 2}
                                    : I420Picture{pictures[size_t(i)].data(), 426, 240};
            scene.sources.push_back(source);
        }
        std::vector<uint8_t> expected(camera.size());
        const I420Picture wanted{expected.data(), 1280, 720};
        wanted.fillBlack();
        placePicture({camera.data(), 1280, 720}, {0, 0, 1280, 720}, wanted, gridTile(0, c.tiles, 1280, 720),
                     kGridSeam);
        for (int i = 0; i < c.sources; ++i) {
            if (i == 1) continue;
            placePicture(scene.sources[size_t(i)].picture, {0, 0, 426, 240}, wanted,
                         gridTile(i + 1, c.tiles, 1280, 720), kGridSeam);
        }
        FrameComposer composer;
        composer.composeGrid({camera.data(), 1280, 720}, scene);
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < camera.size(); ++i) {
            if (camera[i] != expected[i] && differing++ == 0) first = i;
        }
        EXPECT_EQ(differing, 0u) << "first at byte " << first << " (row " << first / 1280 << " of the luma plane)";
    }
}

TEST_F(CompositionTest, TheMainPictureFillsTheFrameWithSmallTilesAlongTheBottom)
{
    const I420Picture p = compose(2);
    EXPECT_EQ(p.lumaAt(640, 300), kLocal);
    // The main picture is not repeated among the small tiles.
    expectTiles(p, {{0, 576, 256, 144, kPrimary}, {256, 576, 256, 144, kFirstLeg}, {512, 576, 256, 144, kSecondLeg}},
                true);
    EXPECT_EQ(p.lumaAt(900, 650), kLocal);  // no fourth tile: the main picture shows through
}

TEST_F(CompositionTest, TheSpeakerCentreFramesTheMainPictureWithATopRow)
{
    const I420Picture p = compose(4);
    EXPECT_EQ(p.lumaAt(640, 400), kLocal);  // 4/5 of the frame at (128, 144)
    EXPECT_EQ(p.lumaAt(100, 400), 0);
    EXPECT_EQ(p.lumaAt(1200, 400), 0);
    expectTiles(p, {{256, 0, 256, 144, kPrimary}, {512, 0, 256, 144, kFirstLeg}, {768, 0, 256, 144, kSecondLeg}},
                true);
}

TEST_F(CompositionTest, TheTopStripIsCentredOnItsTiles)
{
    const I420Picture p = compose(7);
    EXPECT_EQ(p.lumaAt(640, 400), kLocal);
    expectTiles(p, {{256, 0, 256, 144, kPrimary}, {512, 0, 256, 144, kFirstLeg}, {768, 0, 256, 144, kSecondLeg}},
                true);
    EXPECT_EQ(p.lumaAt(200, 70), 0);
}

TEST_F(CompositionTest, AClickedReceivedPictureBecomesTheMainOne)
{
    (**streams[0]).fields().activeTalker = 2;  // the first leg's slot
    const I420Picture p = compose(2);
    EXPECT_EQ(p.lumaAt(640, 300), kFirstLeg);
    expectTiles(p, {{0, 576, 256, 144, kLocal}, {256, 576, 256, 144, kPrimary}, {512, 576, 256, 144, kSecondLeg}},
                true);
}

TEST(KeepRatioScalerTest, AWidePictureIntoASquareIsCutEquallyOnBothSides)
{
    const KeepRatioPlan plan = keepRatioPlan(1280, 720, 256, 256);
    EXPECT_EQ(plan.width, 456);
    EXPECT_EQ(plan.height, 256);
    EXPECT_EQ(plan.cutLeft, 100);
    EXPECT_EQ(plan.cutTop, 0);
    // Columns of the source in bands of 64: the box starts at the band of column 280 (100 x 1280 / 456).
    std::vector<uint8_t> source(I420Picture::bytes(1280, 720), 128);
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) source[size_t(y) * 1280 + size_t(x)] = uint8_t(x / 64 * 10);
    }
    std::vector<uint8_t> scratch(3657600), box(I420Picture::bytes(256, 256), 0);
    ASSERT_EQ(I420ScaleKeepRatio(source.data(), source.data() + 1280 * 720, source.data() + 1280 * 720 + 640 * 360,
                                 1280, 720, scratch.data(), box.data(), 256, 256, 256, 256, 0, 0),
              0);
    EXPECT_NEAR(box[128 * 256 + 2], 280 / 64 * 10, 10);
    EXPECT_NEAR(box[128 * 256 + 253], (280 + 256 * 1280 / 456) / 64 * 10, 10);
    EXPECT_NE(I420ScaleKeepRatio(source.data(), source.data(), source.data(), 1280, 720, scratch.data(), box.data(),
                                 2, 256, 256, 256, 0, 0),
              0);
}

}  // namespace
