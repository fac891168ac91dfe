// The base view's geometry helpers and drawing rules, and the plain views.

#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "uikit/views/HackUtils.h"
#include "uikit/views/OVView.h"
#include "uikit/views/PlainViews.h"
#include "uikit/views/ViewAdditions.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Color;
using plat::Point;
using plat::Rect;
using uikit_test::near;

struct CentreCase {
    double w, h;            // receiver
    bool hasOther;
    double W, H;            // the other view
    double expectX, expectY;
};

// The origin is half the size difference, rounded with halves going away from zero: (300 - 101) /
// 2 = 99.5 gives 100, and (10 - 13) / 2 = -1.5 gives -2. The last row pins the precision: in
// double, -0.49999999999 would round to 0, but as a float it is -0.5 and gives -1.
TEST(BaseViewGeometry, CentringTable) {
    const CentreCase cases[] = {
        {101, 50, true, 300, 200, 100, 75},       // 99.5 rounds up
        {100, 50, true, 300, 200, 100, 75},
        {50, 50, true, 51, 51, 1, 1},             // 0.5 rounds away from zero
        {301, 10, true, 300, 10, -1, 0},          // -0.5 rounds away from zero
        {303, 13, true, 300, 10, -2, -2},         // -1.5 both ways
        {10, 20, false, 0, 0, -5, -10},           // a missing view counts as zero-sized
        {10.5, 10, true, 20, 20, 5, 5},           // 4.75
        {0.99999999998, 0, true, 0, 0, -1, 0},    // -0.49999999999 is -0.5 in single precision
    };
    for (const auto& c : cases) {
        // Both views start at non-zero origins, so an origin leaking into the result would show.
        // The answer is in the other view's own coordinates.
        auto other = OVView::make(Rect(7, 9, c.W, c.H));
        auto view = OVView::make(Rect(3, 4, c.w, c.h));
        setCenterByView(*view, c.hasOther ? other.get() : nullptr);
        EXPECT_EQ(view->frame().origin, (Point{c.expectX, c.expectY})) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
        EXPECT_EQ(view->frame().size, (plat::Size{c.w, c.h}));  // only the origin changes
    }
}

TEST(BaseViewGeometry, CentrePointTable) {
    struct Case {
        Rect frame;
        Point expect;
    };
    for (const Case& c : {Case{Rect(10, 20, 101, 51), {61, 46}}, Case{Rect(-5, -5, 3, 3), {-3, -3}},
                          Case{Rect(0, 0, -3, -3), {-2, -2}}, Case{Rect(0.25, 0, 10, 10), {5.25, 5}}}) {
        auto view = OVView::make(c.frame);
        EXPECT_EQ(center(*view), c.expect);
    }
}

namespace {

// Draws `view` over an image already filled with blue, for `dirty` only.
plat::ImagePtr drawOverBlue(plat::View& view, Rect dirty) {
    // The image takes the size of the view's bounds, so view points and image pixels match one to
    // one in the probes below.
    auto image = plat::Image::filled(view.bounds().size, Color::pureBlue());
    view.drawIntoImage(*image, dirty);
    return image;
}

class CountingView : public OVView {
public:
    using OVView::OVView;
    // A virtual call from a base constructor would not reach this override, so a count of 1 shows
    // that make runs the hook once the whole object exists.
    void initialize() override { ++initializations; }
    int initializations = 0;
};

}  // namespace

TEST(BaseViewDrawing, DrawingRulesTable) {
    struct Case {
        const char* name;
        bool background;
        bool drawBlock;
        Rect dirty;
        Point probe;
        Color expect;
    };
    const Color red = Color::pureRed(), green = Color::pureGreen(), blue = Color::pureBlue();
    // Blue means untouched, red the background and green the callback. The callback covers just
    // 10x10, so with both set (5, 5) ends green and (30, 30) stays red. With a 20x20 dirty
    // rectangle, (30, 30) must remain blue.
    const Case cases[] = {
        {"nothing set draws nothing", false, false, Rect(0, 0, 40, 40), {20, 20}, blue},
        {"background fills the dirty rectangle", true, false, Rect(0, 0, 20, 20), {5, 5}, red},
        {"outside the dirty rectangle pixels stay", true, false, Rect(0, 0, 20, 20), {30, 30}, blue},
        {"the draw callback runs after the background", true, true, Rect(0, 0, 40, 40), {5, 5}, green},
        {"background shows where the callback does not draw", true, true, Rect(0, 0, 40, 40), {30, 30}, red},
    };
    for (const auto& c : cases) {
        auto view = OVView::make(Rect(0, 0, 40, 40));
        if (c.background) view->setBackgroundColor(red);
        if (c.drawBlock)
            view->setDrawBlock([] { plat::GraphicsContext::current()->fillRect(Rect(0, 0, 10, 10), Color::pureGreen()); });
        auto image = drawOverBlue(*view, c.dirty);
        EXPECT_TRUE(near(image->pixelAt(int(c.probe.x), int(c.probe.y)), c.expect)) << c.name;
    }
}

TEST(BaseViewDrawing, SettersDoNotAskForARedraw) {
    plat::Window window(Rect(0, 0, 100, 100));
    auto view = OVView::make(Rect(0, 0, 50, 50));
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    // The first draw has to be over before the count is taken, or it would be mistaken for one
    // caused by the setters.
    ASSERT_TRUE(uitest::pumpUntil([&] { return view->drawCount() > 0; }));
    uint64_t before = view->drawCount();
    // These setters store their value without marking the view dirty. Whoever changes them has to
    // call setNeedsDisplay(true) to see the result, as the end of this test does.
    view->setBackgroundColor(Color::pureRed());
    view->setDrawBlock([] {});
    view->setIsFlipped(true);
    EXPECT_FALSE(view->needsDisplay());
    // Gives an unwanted redraw time to happen before the count is compared.
    uitest::pumpFor(0.05);
    EXPECT_EQ(view->drawCount(), before);
    view->setNeedsDisplay(true);
    EXPECT_TRUE(uitest::pumpUntil([&] { return view->drawCount() > before; }));
}

TEST(BaseView, InitializeRunsOnceAndFlippedFlagsHold) {
    auto counting = OVView::make<CountingView>(Rect(0, 0, 10, 10));
    EXPECT_EQ(counting->initializations, 1);

    auto flipped = OVView::make<FlippedView>(Rect());
    // The subclass stays flipped whatever is set, while a plain view takes the value it is given
    // and reports it through flipper().
    flipped->setIsFlipped(false);
    EXPECT_TRUE(flipped->isFlipped());
    NSViewFlipper notFlipped;
    EXPECT_FALSE(notFlipped.isFlipped());
    auto plain = OVView::make(Rect());
    EXPECT_FALSE(plain->flipper());
    plain->setIsFlipped(true);
    EXPECT_TRUE(plain->flipper());
}

TEST(PlainViews, ExViewLineViewAndBackgroundDraw) {
    auto ex = OVView::make<ExView>(Rect(0, 0, 100, 20));
    auto shot = ex->snapshot();
    // In a view 100 points wide the white ends after column 97; the last two columns stay fully
    // transparent.
    EXPECT_TRUE(near(shot->pixelAt(97, 10), Color::white(1)));
    EXPECT_EQ(shot->pixelAt(98, 10).alpha, 0.0);
    EXPECT_EQ(shot->pixelAt(99, 10).alpha, 0.0);

    auto line = std::make_shared<LineView>(Rect(0, 0, 50, 10));
    shot = line->snapshot();
    // Only the row at y = 0 is painted, although the view is 10 points high.
    EXPECT_TRUE(near(shot->pixelAt(25, 0), Color::rgb255(230, 230, 230)));
    EXPECT_EQ(shot->pixelAt(25, 1).alpha, 0.0);

    auto a = std::make_shared<Background>(Rect(0, 0, 60, 60));
    auto b = std::make_shared<Background>(Rect(0, 0, 30, 30));
    auto centre = a->snapshot()->pixelAt(30, 30);
    // The picture is dropped on purpose: this draw just gives a second instance, of another size,
    // the chance to make its own gradient. The count is static, and 1 means that both instances
    // share one.
    b->snapshot();
    EXPECT_EQ(Background::gradientsMade(), 1);
    EXPECT_NEAR(centre.red, 0.2, 0.03);
    // The corner lies on the rim: (32, 36, 41).
    EXPECT_TRUE(near(a->snapshot()->pixelAt(0, 0), Color::rgb255(32, 36, 41), 0.03));
}

TEST(ViewAdditions, PrepareForAnimationLiftsAViewWithoutALayer) {
    auto parent = OVView::make(Rect(0, 0, 20, 20));
    auto lower = OVView::make(Rect(0, 0, 20, 20));
    auto upper = OVView::make(Rect(0, 0, 20, 20));
    lower->setBackgroundColor(Color::pureRed());
    upper->setBackgroundColor(Color::pureBlue());
    parent->addSubview(lower);
    parent->addSubview(upper);
    // Confirms the starting order: the sibling added last covers the other.
    EXPECT_TRUE(near(parent->snapshot()->pixelAt(5, 5), Color::pureBlue()));
    // The view gets a layer and moves to the end of its parent's subviews, which puts it on top.
    // Code that relies on sibling order must expect this change.
    prepareForAnimation(*lower);
    EXPECT_TRUE(lower->wantsLayer());
    EXPECT_EQ(parent->subviews().back().get(), lower.get());
    EXPECT_TRUE(near(parent->snapshot()->pixelAt(5, 5), Color::pureRed()));

    auto alone = OVView::make(Rect(0, 0, 5, 5));
    // Without a superview there is nothing to reorder, and the view gets no layer either, so
    // callers cannot count on having one afterwards.
    prepareForAnimation(*alone);
    EXPECT_FALSE(alone->wantsLayer());
}

namespace {
// The tree search below finds this type by the bare string "Switch", although it lives in an
// unnamed namespace. Renaming it means changing those strings too.
class Switch : public plat::Control {
public:
    using plat::Control::Control;
};
// Shares the Control base with Switch and sits between two of them in the search test, which shows
// that a common base is not enough to match.
class SpecialButton : public plat::Control {
public:
    using plat::Control::Control;
};
}  // namespace

TEST(ViewAdditions, DisablingSubviewsReachesNestedControlsButNotTheReceiver) {
    auto receiver = std::make_shared<Switch>(Rect());
    // The two middle levels are plain views and not controls, so the walk has to pass through them
    // to reach the deep one. The receiver is a control itself, which makes it visible that it is
    // skipped.
    auto level1 = plat::View::make();
    auto level2 = plat::View::make();
    auto deep = std::make_shared<Switch>(Rect());
    receiver->addSubview(level1);
    level1->addSubview(level2);
    level2->addSubview(deep);
    disableSubViews(*receiver);
    EXPECT_FALSE(deep->isEnabled());
    EXPECT_TRUE(receiver->isEnabled());
    enableSubViews(*receiver);
    EXPECT_TRUE(deep->isEnabled());
    EXPECT_FALSE(isLeftMouseButtonClick());
    EXPECT_FALSE(isRightMouseButtonClick());
}

TEST(HackUtils, FindsExactClassesDepthFirstAndListsTheTree) {
    auto root = plat::View::make();
    auto box = plat::View::make();
    auto first = std::make_shared<Switch>(Rect());
    auto special = std::make_shared<SpecialButton>(Rect());
    auto second = std::make_shared<Switch>(Rect());
    root->addSubview(box);
    box->addSubview(first);
    box->addSubview(special);
    box->addSubview(second);
    auto found = HackUtils::findElementsByClass("Switch", root.get());
    // Matches come back in the order the views were added, here first and then second, as the walk
    // meets them.
    EXPECT_EQ(found, (std::vector<plat::View*>{first.get(), second.get()}));
    // The starting view is not tested itself: searching from a Switch that has no children finds
    // nothing.
    EXPECT_TRUE(HackUtils::findElementsByClass("Switch", first.get()).empty());

    auto top = plat::View::make();
    auto child = plat::View::make();
    top->addSubview(child);
    child->addSubview(plat::View::make());
    plat::log::Capture capture;
    HackUtils::printViews(top.get());
    auto lines = capture.lines();
    // Three views are in the tree but two lines are expected, because the starting view is not
    // printed.
    ASSERT_EQ(lines.size(), 2u);
    // "%s [Line %d] %s %s": the indent sits between the two spaces.
    EXPECT_NE(lines[0].find("]  View"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("]   "), std::string::npos) << lines[0];
    // One level down there are four spaces after the bracket, against two at the first level, so
    // each of these levels adds an indent of two.
    EXPECT_NE(lines[1].find("]    View"), std::string::npos) << lines[1];
}
