// The menu popover's box: its size and content frame on each edge, its
// outline, the frame on each side of the positioning rectangle, the order in
// which the sides are tried and the fall-back when none fits.

#include <gtest/gtest.h>

#include <vector>

#include "Pixels.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/menus/OVMenuPopoverBackgroundView.h"
#include "uikit/menus/OVMenuPopoverClippingView.h"
#include "uikit/views/OVView.h"

using namespace lumoro;
using plat::Rect;
using plat::RectEdge;
using plat::Size;

TEST(MenuPopoverBackground, SizeAndContentFrameOnEachEdge) {
    struct Case {
        RectEdge edge;
        Size size;
        Rect content;
    };
    // The box adds 1 point on every side of the content and a band of 12 on the side towards the
    // positioning rectangle. For MinX that gives 200 + 2 + 12 = 214 by 120 + 2 = 122. The content
    // starts at 1, or at 1 + 12 = 13 where the band lies on its left (MaxX) or below it (MaxY).
    const Case cases[] = {
        {RectEdge::MinX, {214, 122}, {1, 1, 200, 120}},
        {RectEdge::MinY, {202, 134}, {1, 1, 200, 120}},
        {RectEdge::MaxX, {214, 122}, {13, 1, 200, 120}},
        {RectEdge::MaxY, {202, 134}, {1, 13, 200, 120}},
    };
    for (const auto& c : cases) {
        const Size size = OVMenuPopoverBackgroundView::sizeForBackgroundViewWithContentSize({200, 120}, c.edge);
        EXPECT_EQ(size, c.size) << int(c.edge);
        // The content frame is worked back from the size just computed. The two functions must
        // agree on border and band, or the content would not get its 200 x 120 back.
        const Rect frame = OVMenuPopoverBackgroundView::contentViewFrameForBackgroundFrame(Rect({0, 0}, size), c.edge);
        EXPECT_EQ(frame, c.content) << int(c.edge);
        auto view = OVMenuPopoverBackgroundView::backgroundViewForContentSize({200, 120}, c.edge, Rect(5, 6, 7, 8));
        EXPECT_EQ(view->frame(), Rect({0, 0}, c.size));
        EXPECT_EQ(view->popoverEdge(), c.edge);
        EXPECT_EQ(view->screenOriginRect(), Rect(5, 6, 7, 8));
        EXPECT_FALSE(view->isOpaque());
    }
    // The arrow edge is the side of the box that faces the rectangle, so it is the opposite of the
    // side the popover stands on.
    EXPECT_EQ(OVMenuPopoverBackgroundView::arrowEdgeForPopoverEdge(RectEdge::MinX), RectEdge::MaxX);
    EXPECT_EQ(OVMenuPopoverBackgroundView::arrowEdgeForPopoverEdge(RectEdge::MinY), RectEdge::MaxY);
    EXPECT_EQ(OVMenuPopoverBackgroundView::arrowEdgeForPopoverEdge(RectEdge::MaxX), RectEdge::MinX);
    EXPECT_EQ(OVMenuPopoverBackgroundView::arrowEdgeForPopoverEdge(RectEdge::MaxY), RectEdge::MinY);

    plat::log::Capture log;
    // An edge outside the four values is logged and treated as having no band. Only the border of
    // 1 is taken off on each side, so 50 becomes 48.
    EXPECT_EQ(OVMenuPopoverBackgroundView::contentViewFrameForBackgroundFrame(Rect(0, 0, 50, 50), RectEdge(7)),
              Rect(1, 1, 48, 48));
    EXPECT_TRUE(log.contains("Failed to pass in a valid CGRectEdge"));
}

TEST(MenuPopoverBackground, OutlineIsARoundedBoxWithNoArrowAndOutsideTurnsClear) {
    // A box of 200 x 120 below its rectangle, drawn the way the popover window holds it.
    auto background = OVMenuPopoverBackgroundView::backgroundViewForContentSize({200, 120}, RectEdge::MinY, {});
    // The content is a plain red rectangle with square corners. It draws into the corners that the
    // outline rounds off, which gives the clipping view something to clear.
    auto content = OVView::make(OVMenuPopoverBackgroundView::contentViewFrameForBackgroundFrame(background->bounds(),
                                                                                                RectEdge::MinY));
    content->setBackgroundColor(plat::Color::rgb255(255, 0, 0));
    background->addSubview(content);
    // Covers the whole background and is added after the content. It has to lie above the content
    // to clear what was drawn outside the outline.
    auto clipping = std::make_shared<OVMenuPopoverClippingView>(background->bounds());
    const auto outline = background->newPopoverPathForEdge(RectEdge::MaxX, clipping->bounds());
    clipping->setClippingPath(outline);
    background->addSubview(clipping);

    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& e : outline.elements()) {
        if (e.type == plat::BezierPath::ElementType::Close) continue;
        // Only the end points are measured. A curve holds its end in the third point, after two
        // control points that need not lie on the outline.
        const auto& end = e.type == plat::BezierPath::ElementType::CurveTo ? e.points[2] : e.points[0];
        minX = std::min(minX, end.x), minY = std::min(minY, end.y);
        maxX = std::max(maxX, end.x), maxY = std::max(maxY, end.y);
    }
    // The shape follows the view's own edge (below), whatever edge is passed.
    EXPECT_EQ(Rect(minX, minY, maxX - minX, maxY - minY), Rect(1, 1, 200, 120));
    // The path starts on the left side, 6 points above the box's corner at (1, 1).
    EXPECT_EQ(outline.elements().front().points[0], plat::Point(1, 7));

    auto image = background->snapshot();
    using uikit_test::near;
    // The box ends at y = 121 and the view at 134, so 128 is in the middle of the band.
    EXPECT_EQ(image->pixelAt(100, 128).alpha, 0) << "the band towards the rectangle";
    // The outline's own stroke reaches half a line out of the path.
    EXPECT_EQ(image->pixelAt(1, 1).alpha, 0) << "outside the rounded corner, though the content drew there";
    // The box reaches to (201, 121), so this is its last pixel in that corner, inside the
    // rectangle but outside the curve.
    EXPECT_EQ(image->pixelAt(200, 120).alpha, 0) << "outside the top right corner";
    EXPECT_TRUE(near(image->pixelAt(100, 60), plat::Color::rgb255(255, 0, 0))) << "the content inside";
    EXPECT_GT(image->pixelAt(8, 8).alpha, 0.9) << "just inside the corner";
}

TEST(MenuPopoverBackground, FillAndOutlineWidth) {
    // No content view is added here, so the pixel in the middle shows the background's own fill
    // with its alpha of 0.99.
    auto background = OVMenuPopoverBackgroundView::backgroundViewForContentSize({40, 20}, RectEdge::MinY, {});
    EXPECT_TRUE(uikit_test::near(background->fillColor(), plat::Color::rgb(1, 1, 1, 0.99), 0.001));
    auto image = background->snapshot();
    EXPECT_TRUE(uikit_test::near(image->pixelAt(20, 10), plat::Color::rgb(1, 1, 1, 0.99)));
    // The width depends on the screen the test runs on: 1 at a backing scale of 2, otherwise 0,
    // which means no outline.
    EXPECT_EQ(OVMenuPopoverClippingView::outlineWidth(), plat::mainScreenBackingScale() == 2 ? 1.0 : 0.0);
    EXPECT_TRUE(uikit_test::near(OVMenuPopoverClippingView::outlineColor(), plat::Color::rgb255(222, 222, 222)));

    // No path: the clipping view leaves everything as it is.
    OVMenuPopoverClippingView clipping(Rect(0, 0, 10, 10));
    EXPECT_FALSE(clipping.clippingPath().has_value());
}

TEST(MenuPopoverPlacement, FrameOnEachSideOfTheRectangle) {
    // The centre is (320, 310), and half the popover is 101 by 67. Above and below, the popover is
    // centred across on 320. To the left and right it is centred upwards on 310, which gives 310 -
    // 67 = 243.
    const Rect r(300, 300, 40, 20);
    const Size s{202, 134};
    EXPECT_EQ(OVMenuPopover::frameForEdge(RectEdge::MinY, r, s), Rect(320 - 101, 300 - 134, 202, 134));
    EXPECT_EQ(OVMenuPopover::frameForEdge(RectEdge::MaxY, r, s), Rect(219, 320, 202, 134));
    EXPECT_EQ(OVMenuPopover::frameForEdge(RectEdge::MinX, r, s), Rect(300 - 202, 310 - 67, 202, 134));
    EXPECT_EQ(OVMenuPopover::frameForEdge(RectEdge::MaxX, r, s), Rect(340, 243, 202, 134));
    // An unknown edge gives an empty rectangle, not a guess at a side.
    EXPECT_EQ(OVMenuPopover::frameForEdge(RectEdge(9), r, s), Rect());
    // Half a point of a rectangle centre stays; only the popover's half is floored.
    EXPECT_EQ(OVMenuPopover::frameForEdge(RectEdge::MinY, Rect(0, 200, 41, 20), {203, 10}).minX(), 20.5 - 101);
}

TEST(MenuPopoverPlacement, TryOrderForEachPreferredEdge) {
    // Each row starts with the preferred edge, goes on to its opposite and then to the two sides
    // of the other axis. The fifth entry shows that the order has no end of its own: after the
    // last side it returns to an earlier one, so a caller has to count its tries.
    const std::vector<int> expected[] = {{0, 2, 3, 1, 3}, {1, 3, 2, 0, 2}, {2, 0, 3, 1, 3}, {3, 1, 2, 0, 2}};
    for (int p = 0; p < 4; ++p) {
        std::vector<int> order{p};
        RectEdge edge = RectEdge(p);
        for (int i = 0; i < 4; ++i) order.push_back(int(edge = OVMenuPopover::nextEdge(edge, RectEdge(p))));
        EXPECT_EQ(order, expected[p]) << "preferred " << p;
    }
    // An unknown edge comes back unchanged.
    EXPECT_EQ(OVMenuPopover::nextEdge(RectEdge(6), RectEdge::MinY), RectEdge(6));
}

TEST(MenuPopoverPlacement, ChoosesTheFirstSideThatFitsElseThePreferredPushedInside) {
    const Rect visible(0, 0, 800, 600);
    const Size content{200, 120};
    struct Case {
        const char* name;
        Rect anchor;
        RectEdge preferred;
        RectEdge edge;
        Rect frame;
    };
    // A side fits when the whole box stays in the visible area. With the anchor at y = 100 the box
    // below would start at 100 - 134 = -34, so it goes above, at 100 + 20 = 120. If no side fits,
    // the preferred one is kept and its frame moved inside: below, 10 - 134 = -124 becomes 0, and
    // on the right, 800 becomes 800 - 214 = 586.
    const Case cases[] = {
        {"room below", {300, 300, 40, 20}, RectEdge::MinY, RectEdge::MinY, {219, 166, 202, 134}},
        {"no room below: above", {300, 100, 40, 20}, RectEdge::MinY, RectEdge::MaxY, {219, 120, 202, 134}},
        {"no room above: below", {300, 500, 40, 20}, RectEdge::MaxY, RectEdge::MinY, {219, 366, 202, 134}},
        {"no room left: right", {100, 300, 40, 20}, RectEdge::MinX, RectEdge::MaxX, {140, 249, 214, 122}},
        {"neither right nor left: above", {100, 300, 600, 20}, RectEdge::MaxX, RectEdge::MaxY, {299, 320, 202, 134}},
        // Too tall for above or below, too wide for either side.
        {"nowhere: below, pushed inside", {0, 10, 800, 500}, RectEdge::MinY, RectEdge::MinY, {299, 0, 202, 134}},
        {"nowhere: right, pushed inside", {0, 10, 800, 500}, RectEdge::MaxX, RectEdge::MaxX, {586, 199, 214, 122}},
    };
    for (const auto& c : cases) {
        // The content size is passed, not the box size, because the band changes sides with the
        // edge: 202 x 134 above or below, 214 x 122 to the left or right. Each try therefore needs
        // its own size.
        const auto [edge, frame] = OVMenuPopover::chooseEdge(c.anchor, content, c.preferred, visible);
        EXPECT_EQ(edge, c.edge) << c.name;
        EXPECT_EQ(frame, c.frame) << c.name;
    }
}
