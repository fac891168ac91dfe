// The popover window: where it goes on each edge and how it keeps to the
// screen, its shape without a compositor, and when an outside click closes it.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/InSight.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// Its y axis runs downwards, so its MinY edge is the upper one on the screen.
class FlippedView : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

// One row of the placement table; anchor and expected are in the screen's coordinates, with y
// growing upwards, and name labels a failure.
struct PlacementCase {
    const char* name;
    Rect anchor;
    RectEdge edge;
    Rect expected;
};

}  // namespace

// The popover is centred along the chosen edge. For the anchor at 300, 300 of 40 by 20, that is x
// = 320 - 100 = 220 above or below it, and y = 310 - 50 = 260 beside it.
TEST(PopoverPlacement, EachEdgeFlipsWhenShortAndKeepsToTheScreen) {
    const Rect screen(0, 0, 800, 600);
    const Size size{200, 100};
    const double g = Popover::kGap;
    // The anchor at y 10 leaves no 100 points below it, so the popover flips above. One centred on
    // x 20 would start at -80 and is moved to 0; one centred on 790 would end at 890 and is moved
    // back to 600. The tall anchor spans 50 to 570, so neither side fits and y is clamped to 600 -
    // 100 = 500.
    const PlacementCase cases[] = {
        {"below", Rect(300, 300, 40, 20), RectEdge::MinY, Rect(220, 300 - g - 100, 200, 100)},
        {"above", Rect(300, 300, 40, 20), RectEdge::MaxY, Rect(220, 320 + g, 200, 100)},
        {"left", Rect(300, 300, 40, 20), RectEdge::MinX, Rect(300 - g - 200, 260, 200, 100)},
        {"right", Rect(300, 300, 40, 20), RectEdge::MaxX, Rect(340 + g, 260, 200, 100)},
        {"no room below: above", Rect(300, 10, 40, 20), RectEdge::MinY, Rect(220, 30 + g, 200, 100)},
        {"no room right: left", Rect(700, 300, 40, 20), RectEdge::MaxX, Rect(700 - g - 200, 260, 200, 100)},
        {"pushed in from the left", Rect(0, 300, 40, 20), RectEdge::MinY, Rect(0, 300 - g - 100, 200, 100)},
        {"pushed in from the right", Rect(780, 300, 20, 20), RectEdge::MaxY, Rect(600, 320 + g, 200, 100)},
        {"tall anchor, no room either side: clamped", Rect(300, 50, 40, 520), RectEdge::MaxY,
         Rect(220, 500, 200, 100)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Popover::placement(c.anchor, size, c.edge, screen), c.expected) << c.name;
    }
}

// Opens a host window with an anchor view and prepares a popover of 120 by 60 without showing it.
// The popover is declared last and so destroyed first, before the view and window it was shown
// against.
class PopoverWindow : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<Window>(Rect(100, 150, 400, 300));
        anchor = View::make(Rect(50, 200, 80, 30));
        host->contentView()->addSubview(anchor);
        host->makeKeyAndOrderFront();
        popover.setContentSize({120, 60});
        popover.setContentView(View::make(Rect(0, 0, 120, 60)));
    }
    std::unique_ptr<Window> host;
    ViewPtr anchor;
    Popover popover;
};

TEST_F(PopoverWindow, ShowsBelowTheRectOfTheViewAsABorderlessToolWindow) {
    // The platform may add a frame around a titled window: measure from
    // where its content landed.
    const Point o = host->contentRect().origin;
    // The rect is given in the view's own coordinates, hence bounds and not frame.
    popover.showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MinY);
    ASSERT_TRUE(popover.isShown());
    // The anchor spans x 50 to 130 with its centre at 90, less half the width of 60. Its lower
    // edge is at 200, less the gap and the height of 60.
    EXPECT_EQ(popover.window().contentRect(), Rect(o.x + 90 - 60, o.y + 200 - Popover::kGap - 60, 120, 60));
    EXPECT_EQ(popover.contentView()->frame(), Rect(0, 0, 120, 60));
    popover.close();
    EXPECT_FALSE(popover.isShown());
    popover.showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MaxX);
    // Now beside the anchor: its right edge is at 130, and its vertical centre at 215 less half
    // the height of 30. The same popover can be shown again after a close.
    EXPECT_EQ(popover.window().contentRect(), Rect(o.x + 130 + Popover::kGap, o.y + 215 - 30, 120, 60));
}

TEST_F(PopoverWindow, MinYIsTheTopEdgeOfAFlippedView) {
    auto flipped = std::make_shared<FlippedView>(Rect(50, 200, 80, 30));
    host->contentView()->addSubview(flipped);
    popover.showRelativeToRect(flipped->bounds(), *flipped, RectEdge::MinY);
    // The view covers y 200 to 230 in the host. Its MinY edge is the one at 230, so the popover's
    // bottom stands a gap above that.
    EXPECT_EQ(popover.window().contentRect().minY(), host->contentRect().minY() + 230 + Popover::kGap);
}

TEST_F(PopoverWindow, OpaqueWithARoundedMaskWithoutACompositor) {
    // The headless platform has no compositor.
    EXPECT_TRUE(popover.usesRoundedMask());
}

TEST_F(PopoverWindow, TransientClosesOnAClickOutsideItAndItsViewOnly) {
    popover.setBehavior(PopoverBehavior::Transient);
    popover.showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MinY);
    // A click inside the popover, in its own window's coordinates, must not count as an outside
    // one.
    synth::mouseDown(popover.window(), {10, 10});
    synth::mouseUp(popover.window(), {10, 10});
    EXPECT_TRUE(popover.isShown());
    // A press on the view it stands against is the opener's own click.
    synth::mouseDown(*host, {60, 210});
    synth::mouseUp(*host, {60, 210});
    EXPECT_TRUE(popover.isShown());
    // The point {20, 20} is in the host but outside the anchor, which covers x 50 to 130 and y 200
    // to 230.
    synth::mouseDown(*host, {20, 20});
    synth::mouseUp(*host, {20, 20});
    EXPECT_FALSE(popover.isShown());
}

TEST_F(PopoverWindow, ApplicationDefinedStaysOpenOnAClickOutside) {
    // No behaviour is set here, so this runs with the popover's default one.
    popover.showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MinY);
    synth::mouseDown(*host, {20, 20});
    synth::mouseUp(*host, {20, 20});
    EXPECT_TRUE(popover.isShown());
}

// Escape closes a popover the user may dismiss, and only from inside it.
TEST_F(PopoverWindow, EscapeInsideATransientPopoverClosesIt) {
    // The field inside picks the window that gets the Escape key, the popover's or the host's;
    // closes is the expected outcome.
    struct Case {
        const char* name;
        PopoverBehavior behavior;
        bool inside;
        bool closes;
    };
    const Case cases[] = {
        {"transient, inside", PopoverBehavior::Transient, true, true},
        {"semitransient, inside", PopoverBehavior::Semitransient, true, true},
        {"application-defined, inside", PopoverBehavior::ApplicationDefined, true, false},
        {"transient, in another window", PopoverBehavior::Transient, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popover.setBehavior(c.behavior);
        popover.showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MinY);
        synth::keyDown(c.inside ? popover.window() : *host, KeyCode::Escape);
        EXPECT_EQ(popover.isShown(), !c.closes);
        // Two of the cases leave the popover open, so it is closed before the next one shows it
        // again.
        popover.close();
    }
}

// One screen shown by several openers, each in a popover of its own (the
// emoji picker): the popover it moved to keeps it when the one it left goes.
TEST(PopoverContent, AViewMovedToAnotherPopoverStaysThereWhenTheFirstGoes) {
    auto shared = View::make(Rect(0, 0, 120, 60));
    auto first = std::make_unique<Popover>();
    first->setContentSize({120, 60});
    first->setContentView(shared);
    Popover second;
    second.setContentSize({120, 60});
    // The second popover takes the view over while the first still exists, so the first has to
    // give it up at once.
    second.setContentView(shared);
    EXPECT_NE(first->window().contentView(), shared.get());
    // Destroying the first popover must not detach or hide the view that the second now holds. The
    // second is shown only afterwards, so the checks below see the state left by this step.
    first.reset();
    Window host(Rect(100, 150, 400, 300));
    auto anchor = View::make(Rect(50, 200, 80, 30));
    host.contentView()->addSubview(anchor);
    host.makeKeyAndOrderFront();
    second.showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MinY);
    EXPECT_EQ(shared->window(), &second.window());
    EXPECT_EQ(second.window().contentView(), shared.get());
    EXPECT_TRUE(isInSight(*shared));
}
