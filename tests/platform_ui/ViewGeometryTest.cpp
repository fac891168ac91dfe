// Frames map to what is drawn: y up in plain views, down in flipped ones,
// autoresizing in both, and conversions through the tree.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/RichTextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

using namespace plat;

namespace {

const Color kRed = Color::pureRed();

class FillView : public View {
public:
    FillView(Rect frame, Color color, bool flipped = false) : View(frame), color_(color), flipped_(flipped) {}
    bool isFlipped() const override { return flipped_; }
    void drawRect(const Rect&) override {
        if (paint) paint(*GraphicsContext::current());
        else GraphicsContext::current()->fillRect(bounds(), color_);
    }
    std::function<void(GraphicsContext&)> paint;

private:
    Color color_;
    bool flipped_;
};

bool isColor(Color c, Color want) {
    return std::abs(c.red - want.red) < 0.02 && std::abs(c.green - want.green) < 0.02 &&
           std::abs(c.blue - want.blue) < 0.02 && std::abs(c.alpha - want.alpha) < 0.02;
}

}  // namespace

TEST(ViewGeometry, LocalOriginIsBottomLeftUnlessFlipped) {
    for (bool flipped : {false, true}) {
        auto view = std::make_shared<FillView>(Rect(0, 0, 40, 30), kRed, flipped);
        view->paint = [](GraphicsContext& c) { c.fillRect(Rect(0, 0, 10, 10), Color::pureRed()); };
        auto shot = view->snapshot();
        // pixelAt counts rows from the bottom, as the views do.
        EXPECT_EQ(isColor(shot->pixelAt(2, 2), kRed), !flipped) << "flipped=" << flipped;
        EXPECT_EQ(isColor(shot->pixelAt(2, 27), kRed), flipped) << "flipped=" << flipped;
        EXPECT_EQ(shot->pixelAt(30, 2).alpha, 0.0);
    }
}

TEST(ViewGeometry, TextAndImagesStayUprightInBothOrientations) {
    auto source = Image::make({10, 10});
    {
        GraphicsContext c(*source);
        c.fillRect(Rect(0, 0, 10, 5), Color::pureBlue());  // lower half blue
    }
    for (bool flipped : {false, true}) {
        auto view = std::make_shared<FillView>(Rect(0, 0, 10, 10), kRed, flipped);
        view->paint = [&](GraphicsContext& c) { source->drawInRect(c, Rect(0, 0, 10, 10)); };
        auto shot = view->snapshot();
        EXPECT_TRUE(isColor(shot->pixelAt(5, 1), Color::pureBlue())) << "flipped=" << flipped;
        EXPECT_EQ(shot->pixelAt(5, 8).alpha, 0.0) << "flipped=" << flipped;
    }
}

struct PinCase {
    const char* name;
    bool parentFlipped;
    unsigned mask;
    // Where the child's 10-pt square should be found after the parent grows
    // from 100x100 to 100x160, as a row from the top of the screenshot.
    int expectRowFromTop;
};

void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

class ViewPinning : public ::testing::TestWithParam<PinCase> {};

TEST_P(ViewPinning, ChildKeepsItsMarginWhenParentGrows) {
    const PinCase& pc = GetParam();
    auto parent = std::make_shared<FillView>(Rect(0, 0, 100, 100), Color::white(1), pc.parentFlipped);
    parent->paint = [](GraphicsContext& c) { c.fillRect(Rect(0, 0, 100, 400), Color::white(1)); };
    auto child = std::make_shared<FillView>(Rect(20, 10, 10, 10), kRed);
    child->setAutoresizingMask(pc.mask);
    parent->addSubview(child);
    parent->setFrameSize({100, 160});
    auto shot = parent->snapshot();
    EXPECT_TRUE(isColor(shot->pixelFromTop(25, pc.expectRowFromTop), kRed)) << pc.name;
}

INSTANTIATE_TEST_SUITE_P(
    Margins, ViewPinning,
    ::testing::Values(
        // y-up parent: a fixed child keeps its bottom margin of 10 (rows 140..149 from the top).
        PinCase{"plain parent, fixed child", false, Autoresizing::NotSizable, 145},
        PinCase{"plain parent, flexible top margin", false, Autoresizing::MaxYMargin, 145},
        // Flexible bottom margin: the child keeps its top margin of 80 instead.
        PinCase{"plain parent, flexible bottom margin", false, Autoresizing::MinYMargin, 85},
        // Flipped parent: y is from the top, so a fixed child stays near the top.
        PinCase{"flipped parent, fixed child", true, Autoresizing::NotSizable, 15},
        PinCase{"flipped parent, flexible top margin", true, Autoresizing::MinYMargin, 75}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ViewGeometry, WidthSizableAndRightPinnedChildrenFollowTheParent) {
    auto parent = View::make(Rect(0, 0, 200, 100));
    auto wide = View::make(Rect(10, 0, 180, 20));
    wide->setAutoresizingMask(Autoresizing::WidthSizable);
    auto right = View::make(Rect(170, 50, 20, 20));
    right->setAutoresizingMask(Autoresizing::MinXMargin);
    parent->addSubview(wide);
    parent->addSubview(right);
    parent->setFrameSize({300, 100});
    EXPECT_EQ(wide->frame(), Rect(10, 0, 280, 20));
    EXPECT_EQ(right->frame(), Rect(270, 50, 20, 20));
}

TEST(ViewGeometry, ConversionsRoundTripThroughAFlippedParent) {
    Window window(Rect(0, 0, 300, 200));
    auto flipped = std::make_shared<FillView>(Rect(50, 20, 200, 150), kRed, true);
    auto inner = View::make(Rect(10, 30, 40, 40));
    window.contentView()->addSubview(flipped);
    flipped->addSubview(inner);
    // Inner's (0,0) is its bottom-left: 30+40 below the flipped parent's top.
    Point p = inner->convertPointToWindow({0, 0});
    EXPECT_EQ(p, Point(60, 20 + 150 - 70));
    EXPECT_EQ(inner->convertPointFromWindow(p), Point(0, 0));
    EXPECT_EQ(flipped->convertPoint({0, 0}, inner.get()), Point(10, 70));
    EXPECT_EQ(window.contentView()->hitTest({65, 105}), inner.get());
    EXPECT_EQ(window.contentView()->hitTest({55, 105}), flipped.get());
}

TEST(ViewGeometry, HiddenViewsAndStackingOrder) {
    auto parent = std::make_shared<FillView>(Rect(0, 0, 20, 20), Color::white(1));
    auto bottom = std::make_shared<FillView>(Rect(0, 0, 20, 20), Color::pureBlue());
    auto top = std::make_shared<FillView>(Rect(0, 0, 20, 20), kRed);
    parent->addSubview(top);
    parent->addSubview(bottom, WindowOrder::Below, top.get());
    EXPECT_TRUE(isColor(parent->snapshot()->pixelAt(5, 5), kRed));
    top->setHidden(true);
    EXPECT_TRUE(isColor(parent->snapshot()->pixelAt(5, 5), Color::pureBlue()));
    // Re-adding puts a view on top of its siblings.
    top->setHidden(false);
    parent->addSubview(bottom);
    EXPECT_TRUE(isColor(parent->snapshot()->pixelAt(5, 5), Color::pureBlue()));
}

// A grab draws into the pixels of the one before only once no image holds
// them: an image handed out keeps what it showed (even one drawn into
// since), and a grab shows nothing of an earlier one.
TEST(ViewGeometry, EachSnapshotShowsItsOwnDrawing) {
    auto view = std::make_shared<FillView>(Rect(0, 0, 20, 20), kRed);
    Color color = kRed;
    double filled = 20;
    view->paint = [&](GraphicsContext& context) { context.fillRect(Rect(0, 0, filled, 20), color); };
    auto red = view->snapshot();
    color = Color::pureBlue();
    view->setNeedsDisplay(true);
    auto blue = view->snapshot();
    EXPECT_TRUE(isColor(red->pixelAt(15, 5), kRed));
    EXPECT_TRUE(isColor(blue->pixelAt(15, 5), Color::pureBlue()));
    {
        GraphicsContext into(*blue);
        into.fillRect(Rect(0, 0, 20, 20), Color::white(1));
    }
    EXPECT_TRUE(isColor(view->snapshot()->pixelAt(15, 5), Color::pureBlue()));
    EXPECT_TRUE(isColor(blue->pixelAt(15, 5), Color::white(1)));
    red.reset();
    blue.reset();
    filled = 10;
    view->setNeedsDisplay(true);
    auto half = view->snapshot();
    EXPECT_TRUE(isColor(half->pixelAt(5, 5), Color::pureBlue()));
    EXPECT_NEAR(half->pixelAt(15, 5).alpha, 0, 0.02);
    auto doubled = view->snapshot(2);
    EXPECT_EQ(doubled->pixelWidth(), 40);
    EXPECT_TRUE(isColor(half->pixelAt(5, 5), Color::pureBlue()));
    EXPECT_NEAR(half->pixelAt(15, 5).alpha, 0, 0.02);
}

TEST(ViewGeometry, HalfPointFramesRoundTheirEdges) {
    auto parent = std::make_shared<FillView>(Rect(0, 0, 40, 10), Color::white(1));
    parent->paint = [](GraphicsContext& c) { c.fillRect(Rect(0, 0, 40, 10), Color::white(1)); };
    auto a = std::make_shared<FillView>(Rect(0, 0, 12.5, 10), kRed);
    auto b = std::make_shared<FillView>(Rect(12.5, 0, 12.5, 10), Color::pureBlue());
    // Each fills past its bounds: what shows is the widget's pixel area.
    a->paint = [](GraphicsContext& c) { c.fillRect(Rect(0, 0, 50, 50), Color::pureRed()); };
    b->paint = [](GraphicsContext& c) { c.fillRect(Rect(0, 0, 50, 50), Color::pureBlue()); };
    parent->addSubview(a);
    parent->addSubview(b);
    EXPECT_EQ(a->frame().width(), 12.5);  // the frame stays exact
    auto shot = parent->snapshot();
    // Edges at 12.5 and 25 round to 13 and 25: no gap between the two.
    EXPECT_TRUE(isColor(shot->pixelAt(12, 5), kRed));
    EXPECT_TRUE(isColor(shot->pixelAt(13, 5), Color::pureBlue()));
    EXPECT_TRUE(isColor(shot->pixelAt(24, 5), Color::pureBlue()));
    EXPECT_TRUE(isColor(shot->pixelAt(25, 5), Color::white(1)));
}

TEST(ViewGeometry, LayerBackgroundCornerAndBorderAreDrawn) {
    auto view = View::make(Rect(0, 0, 40, 40));
    view->setWantsLayer(true);
    view->layer()->setBackgroundColor(kRed);
    view->layer()->setCornerRadius(10);
    view->layer()->setBorderWidth(2);
    view->layer()->setBorderColor(Color::pureBlue());
    auto shot = view->snapshot();
    EXPECT_TRUE(isColor(shot->pixelAt(20, 20), kRed));
    EXPECT_TRUE(isColor(shot->pixelAt(20, 0), Color::pureBlue()));
    EXPECT_LT(shot->pixelAt(0, 0).alpha, 0.1);  // the rounded corner is cut
}

TEST(ViewGeometry, AlphaAndLayerOpacityBlendTheSubtree) {
    auto parent = std::make_shared<FillView>(Rect(0, 0, 20, 20), Color::white(1));
    auto child = std::make_shared<FillView>(Rect(0, 0, 20, 20), Color::black());
    auto grandchild = std::make_shared<FillView>(Rect(10, 0, 10, 20), Color::black());
    parent->addSubview(child);
    child->addSubview(grandchild);
    child->setAlphaValue(0.5);
    auto shot = parent->snapshot();
    EXPECT_NEAR(shot->pixelAt(5, 5).red, 0.5, 0.03);
    EXPECT_NEAR(shot->pixelAt(15, 5).red, 0.5, 0.03);  // the subtree fades as one
    child->setAlphaValue(1);
    child->setWantsLayer(true);
    child->layer()->setOpacity(0.25);
    EXPECT_NEAR(parent->snapshot()->pixelAt(5, 5).red, 0.75, 0.03);
}

// A clear overlay hands its opacity to its subviews: they fade, and a change
// of it repaints only what they cover, not the whole view beneath it.
TEST(ViewGeometry, AViewPassingItsOpacityFadesOnlyItsSubviews) {
    Window window(Rect(0, 0, 100, 100));
    auto beneath = std::make_shared<FillView>(Rect(0, 0, 100, 100), Color::white(1));
    auto corner = std::make_shared<FillView>(Rect(0, 0, 10, 10), Color::white(1));
    auto overlay = std::make_shared<View>(Rect(0, 0, 100, 100));
    overlay->setPassesOpacityToSubviews(true);
    overlay->setWantsLayer(true);
    auto square = std::make_shared<FillView>(Rect(40, 40, 20, 20), Color::black());
    overlay->addSubview(square);
    window.contentView()->addSubview(beneath);
    window.contentView()->addSubview(corner);
    window.contentView()->addSubview(overlay);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(uitest::pumpUntil([&] { return square->drawCount() > 0 && corner->drawCount() > 0; }));
    overlay->layer()->setOpacity(0.5);
    square->setAlphaValue(0.5);
    auto shot = window.contentView()->snapshot();
    EXPECT_NEAR(shot->pixelAt(50, 50).red, 0.75, 0.03);  // both opacities, multiplied
    EXPECT_NEAR(shot->pixelAt(5, 95).red, 1.0, 0.03);     // the clear overlay shows nothing
    ASSERT_TRUE(uitest::pumpUntil([&] { return !square->needsDisplay(); }));
    const uint64_t squareDraws = square->drawCount(), cornerDraws = corner->drawCount();
    overlay->layer()->setOpacity(0.25);
    ASSERT_TRUE(uitest::pumpUntil([&] { return square->drawCount() > squareDraws; }));
    // The corner lies under the overlay but outside the square.
    corner->setNeedsDisplay(true);
    ASSERT_TRUE(uitest::pumpUntil([&] { return corner->drawCount() > cornerDraws; }));
    EXPECT_EQ(corner->drawCount(), cornerDraws + 1);
    // Moved out of the overlay, it keeps only its own opacity.
    window.contentView()->addSubview(square);
    EXPECT_NEAR(window.contentView()->snapshot()->pixelAt(50, 50).red, 0.5, 0.03);
}

// A holder of subviews paints nothing of its own: what lies beneath shows
// through it around its subviews, which draw as ever; given a layer, it
// draws the layer's background again.
TEST(ViewGeometry, AViewHoldingSubviewsOnlyShowsThemAndWhatLiesBeneath) {
    auto parent = std::make_shared<FillView>(Rect(0, 0, 40, 20), Color::pureBlue());
    auto holder = View::make(Rect(0, 0, 40, 20));
    holder->setHoldsSubviewsOnly(true);
    auto cell = std::make_shared<FillView>(Rect(0, 0, 20, 20), kRed);
    holder->addSubview(cell);
    parent->addSubview(holder);
    const uint64_t drawn = holder->drawCount();
    auto shot = parent->snapshot();
    EXPECT_TRUE(isColor(shot->pixelAt(5, 5), kRed));
    EXPECT_TRUE(isColor(shot->pixelAt(30, 5), Color::pureBlue())) << "the holder draws nothing over its parent";
    EXPECT_GT(holder->drawCount(), drawn) << "its redraw still counts";
    EXPECT_FALSE(holder->needsDisplay());

    holder->setWantsLayer(true);
    holder->layer()->setBackgroundColor(Color::black());
    shot = parent->snapshot();
    EXPECT_TRUE(isColor(shot->pixelAt(30, 5), Color::black())) << "a holder with a layer draws it";
    EXPECT_TRUE(isColor(shot->pixelAt(5, 5), kRed));
}

// A view hidden out of sight is neither drawn nor hit, wherever its frame
// moves meanwhile, and shows at its frame when shown again; a view already
// hidden stays hidden.
TEST(ViewGeometry, AViewHiddenOutOfSightIsNeitherDrawnNorHitUntilShownAgain) {
    auto parent = std::make_shared<FillView>(Rect(0, 0, 40, 40), Color::white(1));
    auto child = std::make_shared<FillView>(Rect(0, 0, 20, 20), kRed);
    parent->addSubview(child);
    child->setHiddenOutOfSight();
    EXPECT_TRUE(child->isHidden());
    child->setFrame(Rect(20, 20, 20, 20));
    auto hidden = parent->snapshot();
    for (Point at : {Point{5, 5}, Point{30, 30}}) EXPECT_TRUE(isColor(hidden->pixelAt(at.x, at.y), Color::white(1)));
    EXPECT_EQ(parent->hitTest({30, 30}), parent.get());

    child->setHidden(false);
    EXPECT_FALSE(child->isHidden());
    auto shown = parent->snapshot();
    EXPECT_TRUE(isColor(shown->pixelAt(30, 30), kRed));
    EXPECT_TRUE(isColor(shown->pixelAt(5, 5), Color::white(1)));
    EXPECT_EQ(parent->hitTest({30, 30}), child.get());

    child->setHidden(true);
    child->setHiddenOutOfSight();
    child->setFrame(Rect(0, 0, 20, 20));
    EXPECT_TRUE(isColor(parent->snapshot()->pixelAt(5, 5), Color::white(1)));
    child->setHidden(false);
    EXPECT_TRUE(isColor(parent->snapshot()->pixelAt(5, 5), kRed));
}

// An opaque view changed alone is drawn without what lies behind it; made
// translucent, it is drawn over what lies behind again. A text view drawing
// its own opaque background is opaque.
TEST(ViewGeometry, AnOpaqueViewRedrawsAloneUntilItIsTranslucent) {
    Window window(Rect(0, 0, 100, 100));
    auto beneath = std::make_shared<FillView>(Rect(0, 0, 100, 100), Color::white(1));
    auto top = std::make_shared<FillView>(Rect(20, 20, 40, 40), Color::black());
    top->setOpaque(true);
    window.contentView()->addSubview(beneath);
    window.contentView()->addSubview(top);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(uitest::pumpUntil([&] { return top->drawCount() > 0 && !beneath->needsDisplay(); }));
    uint64_t beneathDraws = beneath->drawCount(), topDraws = top->drawCount();
    top->setNeedsDisplay(true);
    ASSERT_TRUE(uitest::pumpUntil([&] { return top->drawCount() > topDraws; }));
    EXPECT_EQ(beneath->drawCount(), beneathDraws);

    top->setAlphaValue(0.5);
    ASSERT_TRUE(uitest::pumpUntil([&] { return top->drawCount() > topDraws + 1; }));
    beneathDraws = beneath->drawCount();
    topDraws = top->drawCount();
    top->setNeedsDisplay(true);
    ASSERT_TRUE(uitest::pumpUntil([&] { return top->drawCount() > topDraws; }));
    EXPECT_GT(beneath->drawCount(), beneathDraws);
    EXPECT_NEAR(window.contentView()->snapshot()->pixelAt(40, 40).red, 0.5, 0.03);

    RichTextView text(Rect(0, 0, 50, 20));
    EXPECT_TRUE(text.isOpaque());
    text.setBackgroundColor(Color::white(1, 0.5));
    EXPECT_FALSE(text.isOpaque());
    text.setBackgroundColor(Color::white(1));
    text.setDrawsBackground(false);
    EXPECT_FALSE(text.isOpaque());
}
