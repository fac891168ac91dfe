// Clicks in the conference window: the small tile and the grid tile under a
// click, what a click changes in each layout, and what reaches the click
// callback.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "videoengine/LayoutState.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TileHitTest.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

TEST(TileHitRulesTest, SmallAndGridTilesUnderAClick)
{
    struct Case {
        int style, x, y, videos, want;
    };
    for (const Case& c : {Case{2, 300, 650, 4, 1}, Case{2, 1100, 100, 4, -1}, Case{2, 1100, 100, 6, 8},
                          Case{2, 1100, 500, 6, 5}, Case{4, 600, 50, 3, 1}, Case{3, 50, 300, 4, 2},
                          Case{5, 1100, 300, 4, 2}, Case{2, 0, 719, 4, 0}}) {
        EXPECT_EQ(smallTileAt(c.style, 1280, 720, c.x, c.y, c.videos), c.want)
            << "style " << c.style << " at " << c.x << "," << c.y;
    }
    struct Grid {
        int x, y, tiles, want;
    };
    for (const Grid& g : {Grid{638, 100, 4, 1}, Grid{700, 400, 4, 3}, Grid{100, 500, 5, 3}, Grid{10, 10, 2, 0},
                          Grid{700, 10, 2, 1}, Grid{10, 10, 40, -1}}) {
        EXPECT_EQ(gridTileAt(1280, 720, g.x, g.y, g.tiles), g.want) << g.x << "," << g.y << " of " << g.tiles;
    }
    // A window too small for tiles picks nothing and divides by nothing.
    EXPECT_EQ(smallTileAt(2, 3, 3, 1, 2, 4), -1);
    EXPECT_EQ(gridTileAt(1, 1, 0, 0, 9), -1);
}

class HitTestTest : public ConferenceGroupTest {};

TEST_F(HitTestTest, AClickOnASmallTileMakesItsPictureTheMainOne)
{
    makeGroup(3);  // slots 1 (the primary), 2, 3, 4
    LayoutState::shared().layoutStyle = 2;
    pjmedia_vid_mouse_down(1280, 720, 0, 0, 300, 650);  // small tile 1: the second slot after slot 0
    EXPECT_EQ(primary().fields().activeTalker, 2);
    EXPECT_EQ(primary().fields().pinnedSpeaker, 2);
    pjmedia_vid_mouse_down(1280, 720, 0, 0, 1100, 100);  // no tile: the pin is released
    EXPECT_EQ(primary().fields().activeTalker, 2);
    EXPECT_EQ(primary().fields().pinnedSpeaker, -1);
}

TEST_F(HitTestTest, AGridClickShowsThatSpeakerAlone)
{
    makeGroup(2);  // 4 tiles: local, primary, two legs
    LayoutState::shared().layoutStyle = 6;
    pjmedia_vid_mouse_down(1280, 720, 0, 0, 638, 100);  // tile 1: the primary's picture
    EXPECT_EQ(LayoutState::shared().layoutStyle, 1);
    EXPECT_EQ(primary().fields().activeTalker, primary().frameIndex());
    EXPECT_EQ(primary().fields().remoteLayoutStyle, 0);
    pjmedia_vid_mouse_down(1280, 720, 0, 0, 10, 10);  // single speaker: back to the grid
    EXPECT_EQ(LayoutState::shared().layoutStyle, 6);
}

TEST_F(HitTestTest, HomeClicksToggleTheInsetOrReachTheCallbackScaled)
{
    makeGroup(0);
    pjmedia_vid_mouse_down(1280, 720, 0, 0, 50, 30);
    EXPECT_EQ(LayoutState::shared().isShowLocalVid, 0);
    pjmedia_vid_mouse_down(1280, 720, 0, 0, 300, 30);
    EXPECT_EQ(LayoutState::shared().isShowLocalVid, 0);
    std::vector<std::array<int, 6>> calls;
    set_screen_mouse_down([&](int w, int h, int x, int y, int mx, int my) { calls.push_back({w, h, x, y, mx, my}); });
    pjmedia_vid_mouse_down(1280, 720, 10, 20, 100, 100);
    pjmedia_vid_mouse_down(1280, 720, 10, 20, 900, 100);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::array<int, 6>{1280, 720, 50, 100, 500, 500}));
    EXPECT_EQ(calls[1], (std::array<int, 6>{1280, 720, 10, 20, 900, 100}));
    // Edges and empty windows are handled without a choice.
    LayoutState::shared().layoutStyle = 2;
    for (auto click : {std::array<int, 4>{0, 0, 0, 0}, {1280, 720, 1280, 720}, {1, 1, 0, 0}, {-5, 3, 2, 2}}) {
        pjmedia_vid_mouse_down(click[0], click[1], 0, 0, click[2], click[3]);
    }
    EXPECT_EQ(primary().fields().activeTalker, 0);
}

}  // namespace
