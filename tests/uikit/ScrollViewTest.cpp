// The kit's scroll view: paging tests, the eased animated scroll with its
// retarget, the scroll to the end, and the scrollers.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "uikit/lists/OVScrollView.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Point;
using plat::Rect;

namespace {

// A 300 by 400 view over a document of the same width. The greatest offset is therefore the
// document height less 400, for instance 1600 for a document of 2000.
std::shared_ptr<OVScrollView> scrollOver(double documentHeight) {
    auto scroll = OVScrollView::make(Rect(0, 0, 300, 400));
    scroll->setDocumentView(plat::View::make(Rect(0, 0, 300, documentHeight)));
    return scroll;
}

}  // namespace

struct PagingCase {
    const char* name;
    // The paging tests measure the way to the bottom from the offset, so this height decides the
    // bottom column together with `now`.
    double documentHeight;
    double previous;  // offset at the previous test
    double now;
    bool top;
    bool bottom;
};

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, ComparesWithThePreviousOffset) {
    const PagingCase& c = GetParam();
    auto scroll = scrollOver(c.documentHeight);
    scroll->contentView()->scrollToPoint({0, c.previous});
    // These two calls are made for their effect: each records the current offset as its own
    // previous one. Their answers are dropped, and the comparison comes after the next scroll.
    scroll->isNeedUpdateTop();
    scroll->isNeedUpdateBottom();
    scroll->contentView()->scrollToPoint({0, c.now});
    EXPECT_EQ(scroll->isNeedUpdateTop(), c.top) << c.name;
    EXPECT_EQ(scroll->isNeedUpdateBottom(), c.bottom) << c.name;
    // The offset is kept as a float, so the expected value is narrowed in the same way before
    // comparing.
    EXPECT_EQ(scroll->lastScrollTop(), float(c.now));
}

// A case is true only when the move goes towards that end and the end is near. Going down to 9100
// leaves 10000 - 9100 = 900, under the limit of 1000, while going down to 3000 leaves 7000.
// Without a move both answers are false.
INSTANTIATE_TEST_SUITE_P(
    Offsets, Paging,
    ::testing::Values(PagingCase{"up near the top", 10000, 2000, 1500, true, false},
                      PagingCase{"up far from the top", 10000, 5000, 3000, false, false},
                      PagingCase{"down near the bottom", 10000, 8000, 9100, false, true},
                      PagingCase{"down far from the bottom", 10000, 1000, 3000, false, false},
                      PagingCase{"no move", 10000, 3000, 3000, false, false}));

TEST(Paging, DropScrollDataStartsAgainFromZero) {
    auto scroll = scrollOver(1500);
    scroll->contentView()->scrollToPoint({0, 900});
    // Records 900 as the previous offset, which the drop then has to forget.
    scroll->isNeedUpdateBottom();
    scroll->dropScrollData();
    EXPECT_EQ(scroll->lastScrollBottom(), 0);
    // 600 lies above the 900 recorded earlier, so without the drop this would count as a move up
    // and the answer would be false. Measured from 0 it is a move down.
    scroll->contentView()->scrollToPoint({0, 600});
    EXPECT_TRUE(scroll->isNeedUpdateBottom());  // 1500 - 600 < 1000
    scroll->dropScrollData();
    scroll->contentView()->scrollToPoint({0, 0});
    // Offset 0 equals the dropped record, so there is no move, and the bottom is still 1500 points
    // away.
    EXPECT_FALSE(scroll->isNeedUpdateBottom());
}

struct EaseCase {
    float progress;
    double from, to;
    // The value of the curve before the scroll view limits it, so it can be -1.
    double expectedY;
};

class AnimatedScroll : public ::testing::TestWithParam<EaseCase> {};

TEST_P(AnimatedScroll, FramesFollowTheShiftedCurveRaisedToWholePoints) {
    const EaseCase& c = GetParam();
    auto scroll = scrollOver(2000);
    scroll->contentView()->scrollToPoint({0, c.from});
    auto& animation = scroll->scrollAnimation();
    animation.setOriginPoint({0, c.from});
    animation.setTargetPoint({0, c.to});
    // Setting the progress by hand runs one frame at once, so no clock is needed to see where it
    // puts the view.
    animation.setCurrentProgress(c.progress);
    EXPECT_EQ(animation.progressPoint().y, c.expectedY);
    // The view keeps its offset within 0 and 2000 - 400 = 1600, so a frame at -1 leaves it at 0.
    EXPECT_EQ(scroll->documentOffset().y, std::clamp(c.expectedY, 0.0, 1600.0));
}

// The numbers fit a cubic ease in and out, less one point, rounded up. At 0.25 from 0 to 500: 4 *
// 0.25^3 = 0.0625, times 500 is 31.25, less 1 is 30.25, raised to 31. At 1 the curve ends a point
// short, at 499.
INSTANTIATE_TEST_SUITE_P(Curve, AnimatedScroll,
                         ::testing::Values(EaseCase{1.0f, 0, 500, 499}, EaseCase{0.5f, 0, 500, 249},
                                           EaseCase{0.25f, 0, 500, 31}, EaseCase{0.0f, 100, 500, 99},
                                           EaseCase{1.0f, 500, 0, -1}, EaseCase{0.75f, 500, 100, 124}));

TEST(AnimatedScroll, EaseCurveEnds) {
    EXPECT_FLOAT_EQ(ovScrollEase(0, 0, 500), -1);
    EXPECT_FLOAT_EQ(ovScrollEase(1, 0, 500), 499);
    EXPECT_FLOAT_EQ(ovScrollEase(0.5f, 0, 500), 249);
}

TEST(AnimatedScroll, RetargetDownwardKeepsTheRunUpwardRestarts) {
    auto scroll = scrollOver(5000);
    scroll->scrollToPoint({0, 1000}, true);
    ASSERT_TRUE(scroll->isAnimating());
    // Kept to tell the two retargets apart: a downward one leaves the origin alone, an upward one
    // replaces it.
    Point origin = scroll->scrollAnimation().originPoint();
    scroll->scrollToPoint({0, 2000}, true);
    EXPECT_TRUE(scroll->isAnimating());
    EXPECT_EQ(scroll->scrollAnimation().targetPoint(), (Point{0, 2000}));
    EXPECT_EQ(scroll->scrollAnimation().originPoint(), origin);
    // Upward: the run jumps to its target and a new run starts from there.
    scroll->scrollToPoint({0, 300}, true);
    EXPECT_TRUE(scroll->isAnimating());
    EXPECT_EQ(scroll->scrollAnimation().originPoint(), (Point{0, 2000}));
    EXPECT_TRUE(uitest::pumpUntil([&] { return !scroll->isAnimating(); }, 5));
    // One short of the 300 asked for, since the curve ends a point below its target.
    EXPECT_EQ(scroll->documentOffset().y, 299);
}

TEST(AnimatedScroll, AUserScrollStopsTheRunWhereItIs) {
    auto scroll = scrollOver(5000);
    scroll->scrollToPoint({0, 3000}, true);
    ASSERT_TRUE(scroll->isAnimating());
    // Moves the clip view directly, not through the scroll view's own scrollToPoint, and that is
    // what counts as a scroll by the user.
    scroll->contentView()->scrollToPoint({0, 42});
    EXPECT_FALSE(scroll->isAnimating());
    // Gives a frame that might still be queued the time to run. If the run were alive, the offset
    // would leave 42.
    uitest::pumpFor(0.1);
    EXPECT_EQ(scroll->documentOffset().y, 42);
}

TEST(AnimatedScroll, AResizeLeavesTheRunGoing) {
    auto scroll = scrollOver(5000);
    scroll->contentView()->scrollToPoint({0, 3000});
    scroll->scrollToPoint({0, 0}, true);
    ASSERT_TRUE(scroll->isAnimating());
    // A 20-point bar slides in over the list and out again before the run's first frame.
    scroll->setFrameSize({300, 380});
    scroll->setFrameSize({300, 400});
    EXPECT_TRUE(scroll->isAnimating());
    EXPECT_TRUE(uitest::pumpUntil([&] { return !scroll->isAnimating(); }, 5));
    // The last frame asks for -1, which the view limits to 0, so here the run ends exactly on its
    // target.
    EXPECT_EQ(scroll->documentOffset().y, 0);
}

// The end meant here is offset 0, the start of the document: from 900 the view lands at 0 and
// isScrollEndOfDocument() is true.
TEST(ScrollToEnd, WithoutAWindowItScrollsAtOnce) {
    auto scroll = scrollOver(3000);
    scroll->contentView()->scrollToPoint({0, 900});
    scroll->scrollToEndWithAnimation(true);
    // With no run to wait for, the flag must not stay set, as nothing would come to clear it.
    EXPECT_FALSE(scroll->isScrollToEnd());
    EXPECT_EQ(scroll->documentOffset().y, 0);
    EXPECT_TRUE(scroll->isScrollEndOfDocument());
}

TEST(ScrollToEnd, InAWindowItFlagsTheRunUntilItEnds) {
    auto scroll = scrollOver(3000);
    plat::Window window(Rect(0, 0, 300, 400));
    window.setContentView(scroll);
    scroll->contentView()->scrollToPoint({0, 900});
    scroll->scrollToEndWithAnimation(true);
    EXPECT_TRUE(scroll->isScrollToEnd());
    // Already true while the run is still on its way, so a caller need not wait for the last
    // frame.
    EXPECT_TRUE(scroll->isScrollEndOfDocument());
    EXPECT_TRUE(uitest::pumpUntil([&] { return !scroll->isScrollToEnd(); }, 5));
    EXPECT_EQ(scroll->documentOffset().y, 0);
}

TEST(Scrollers, OverlayAlwaysAndHiddenStaysHiddenAfterResize) {
    auto scroll = scrollOver(3000);
    // Asking for the legacy style has no effect: the scroll view keeps the overlay one.
    scroll->setScrollerStyle(plat::ScrollerStyle::Legacy);
    EXPECT_EQ(scroll->scrollerStyle(), plat::ScrollerStyle::Overlay);
    scroll->setHasVerticalScroller(true);
    EXPECT_FALSE(scroll->verticalScroller().isHidden());
    // The resize after this must not bring the scroller back, so the wish to hide it has to
    // outlast a new layout.
    scroll->setIsHideVerticalScroller(true);
    scroll->setFrameSize({320, 500});
    EXPECT_TRUE(scroll->verticalScroller().isHidden());
    EXPECT_EQ(scroll->lastWidth(), 320);
}

TEST(LiveResize, ScrollViewRecordsOffsetAndSizeAsTheUserBeginsToResize) {
    plat::Window window(Rect(0, 0, 300, 400));
    auto scroll = scrollOver(4000);
    // Makes the scroll view grow with the window, so resizing the window from 300 by 400 to 360 by
    // 500 resizes it too.
    scroll->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    window.contentView()->addSubview(scroll);
    window.makeKeyAndOrderFront();
    scroll->scrollToPoint({0, 1234}, false);

    plat::synth::userResize(window, {360, 500});
    // The start values are those from before the first size change, while the frame below already
    // has the new size.
    EXPECT_EQ(scroll->startLiveOffset(), (Point{0, 1234}));
    EXPECT_EQ(scroll->startLiveSize(), (plat::Size{300, 400}));
    EXPECT_EQ(scroll->frame().size, (plat::Size{360, 500}));
    // Lets the live resize finish before the window is destroyed at the end of the test.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !window.inLiveResize(); }));
}
