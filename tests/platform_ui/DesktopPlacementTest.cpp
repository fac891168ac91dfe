// Where a video window goes beside the main window: fitted to the screen's
// visible part with its frame, centred, beside the main window when a free
// band holds it, over it only when the screen is too small.

#include <gtest/gtest.h>

#include "platform/ui/DesktopPlacement.h"

namespace {

using plat::DesktopLayout;
using plat::DesktopRect;

struct Case {
    const char* what;
    int width, height;
    DesktopLayout layout;
    DesktopRect client;
};

// Gives one string such as "1,52 1278x718", so a single comparison covers all four numbers and a
// failure prints both rectangles.
std::string text(const DesktopRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

TEST(DesktopPlacementTest, AWindowIsFittedCentredAndKeptOffTheMainWindowWhereTheScreenAllows)
{
    const plat::FrameMargins frame{23, 1, 1, 1};
    // The expected rectangles are client areas, without the frame. In the first case the width is
    // 1280 - 2 = 1278 and the height 1278 * 792 / 1408, cut to 718; with its frame the window is
    // 742 high, leaving 29 above, so the client starts at 29 + 23 = 52. In the second the free
    // band runs from 1000 to 1920: (920 - 642) / 2 = 139, so x is 1000 + 139 + 1 = 1140.
    const Case cases[] = {
        {"a screen too small: shrunk to fit with its frame, its shape kept, centred over the main window",
         1408, 792, {{0, 0, 1280, 800}, DesktopRect{140, 50, 1000, 700}, frame}, {1, 52, 1278, 718}},
        {"room on the right of a main window at the left: centred in that band",
         640, 360, {{0, 0, 1920, 1080}, DesktopRect{0, 0, 1000, 1080}, frame}, {1140, 371, 640, 360}},
        {"centred it leaves the main window free: centred on the screen",
         640, 360, {{0, 0, 1920, 1080}, DesktopRect{0, 0, 500, 400}, frame}, {640, 371, 640, 360}},
        {"a panel takes the screen's top: the visible part counts",
         640, 360, {{0, 40, 1920, 1040}, std::nullopt, frame}, {640, 391, 640, 360}},
        {"the nearest free band to the centre: below a wide main window at the top",
         800, 450, {{0, 0, 1920, 1200}, DesktopRect{100, 0, 1720, 600}, frame}, {560, 686, 800, 450}},
        {"a second screen on the right: placed on it",
         640, 360, {{1920, 0, 1280, 1024}, std::nullopt, {}}, {2240, 332, 640, 360}},
    };
    for (const Case& c : cases) {
        const auto placed = plat::placeBesideMainWindow(c.width, c.height, c.layout);
        EXPECT_EQ(text(placed.client), text(c.client)) << c.what;
        const plat::FrameMargins& f = placed.frame;
        // Adds the frame back around the client area, using the margins the placement returned.
        // The whole window, title bar included, must lie inside the visible frame, whatever the
        // exact position expected above.
        const DesktopRect outer{placed.client.x - f.left, placed.client.y - f.top,
                                placed.client.width + f.left + f.right, placed.client.height + f.top + f.bottom};
        EXPECT_GE(outer.x, c.layout.visibleFrame.x) << c.what;
        EXPECT_GE(outer.y, c.layout.visibleFrame.y) << c.what;
        EXPECT_LE(outer.right(), c.layout.visibleFrame.right()) << c.what;
        EXPECT_LE(outer.bottom(), c.layout.visibleFrame.bottom()) << c.what;
    }
}

}  // namespace
