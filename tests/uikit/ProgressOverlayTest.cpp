// The modal progress overlay: one overlay however often it is shown, gone
// after the fade out, and no click reaches the views beneath it; it fades in
// from nothing and out from what it shows, and one hidden before its fade
// drew anything leaves the views beneath undrawn.

#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVKitShell.h"
#include "uikit/screens/OVProgressModalView.h"
#include "uikit/screens/OVViewController.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::AnimationEngine;
using plat::Rect;

namespace {

// Counts its own draws and paints nothing. A test uses it as a marker: when its count rises, a
// paint pass has run.
class DrawCounter : public OVView {
public:
    using OVView::OVView;
    void drawRect(const Rect&) override { ++draws; }
    int draws = 0;
};

// Presses and scroll wheel events share one counter, so a count that stays put shows that neither
// kind got through.
class ClickCounter : public OVView {
public:
    using OVView::OVView;
    void mouseDown(const plat::Event&) override { ++clicks; }
    void scrollWheel(const plat::Event&) override { ++clicks; }
    int clicks = 0;
};

// Stands in for the application around the screens. It counts the requests to go back or hide the
// modal view, and keeps the last value given for whether the main window accepts events.
class Shell : public OVKitShell {
public:
    void makeFirstController(OVViewController&) override {}
    // A test sets this to choose which way backOrClose goes.
    bool rightPaneShowsModalView() override { return modal; }
    void rightPaneHideModalView(bool, bool) override { ++hides; }
    void navigationGoBack() override { ++backs; }
    void setMainWindowAcceptsEvents(bool accept) override { accepts = accept; }
    void post(const std::string&) override {}
    plat::ImagePtr imageNamed(const std::string&) override { return nullptr; }
    bool modal = false;
    int hides = 0, backs = 0;
    bool accepts = true;
};

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        // With the manual clock, fades move only when a test calls advance(), so a test can stop
        // at an exact moment of a fade.
        AnimationEngine::shared().useManualClock(true);
        shell = std::make_shared<Shell>();
        setKitShell(shell);
        window = std::make_unique<plat::Window>(Rect(0, 0, 400, 300));
        screen = OVViewController::make<OVViewController>(Rect(0, 0, 400, 300));
        window->setContentView(screen->view());
        // Covers 100 to 200 both ways, so the events sent to (150, 150) land in its middle.
        target = OVView::make<ClickCounter>(Rect(100, 100, 100, 100));
        screen->view()->addSubview(target);
    }
    void TearDown() override {
        // The shell and the animation clock are shared by the whole process, so both are put back
        // for the tests that follow.
        setKitShell(nullptr);
        AnimationEngine::shared().useManualClock(false);
    }
    void advance(double s) { AnimationEngine::shared().advance(s); }
    // Counts overlays among the direct subviews of the screen's view. progressView() gives one
    // overlay at most and could not reveal a second one left in the tree.
    size_t overlays() const {
        size_t n = 0;
        for (const auto& v : screen->view()->subviews()) n += dynamic_cast<OVProgressModalView*>(v.get()) != nullptr;
        return n;
    }
    std::shared_ptr<Shell> shell;
    std::unique_ptr<plat::Window> window;
    std::shared_ptr<OVViewController> screen;
    std::shared_ptr<ClickCounter> target;
};

plat::Event at(plat::EventType type, plat::Point p) {
    plat::Event e;
    e.type = type;
    e.locationInWindow = p;
    return e;
}

}  // namespace

TEST_F(Overlay, ShowShowHideLeavesNone) {
    screen->showModalProgress();
    // A fade takes its first step at the next advance, so advance(0) starts it and the later
    // advance(0.3) carries it to its end.
    advance(0);
    screen->showModalProgress();
    EXPECT_EQ(overlays(), 1u);
    EXPECT_FALSE(shell->accepts);
    advance(0.3);
    // This is the opacity the layer is set to. What it shows in the middle of a fade is
    // presentationOpacity(), read in the tests below.
    EXPECT_DOUBLE_EQ(screen->progressView()->layer()->opacity(), 0.8);
    screen->hideModalProgress();
    // The window takes events again as soon as hide is called, before the fade out has run.
    EXPECT_TRUE(shell->accepts);
    advance(0);
    advance(0.3);
    EXPECT_EQ(overlays(), 0u);
    EXPECT_EQ(screen->progressView(), nullptr);
}

TEST_F(Overlay, AClickUnderTheOverlayReachesNoView) {
    // A click before any overlay shows that events at this point do reach the target. Without it,
    // an unchanged count later would prove nothing.
    window->sendEvent(at(plat::EventType::LeftMouseDown, {150, 150}));
    ASSERT_EQ(target->clicks, 1);
    screen->showModalProgress();
    // The overlay stays hidden until the first step of its fade, so the clock has to move once
    // before the next events are sent.
    advance(0.3);
    window->sendEvent(at(plat::EventType::LeftMouseDown, {150, 150}));
    window->sendEvent(at(plat::EventType::ScrollWheel, {150, 150}));
    EXPECT_EQ(target->clicks, 1);
    const auto& overlay = screen->progressView();
    // Centred in the 400 by 300 screen: (400 - 80) / 2 = 160 and (300 - 80) / 2 = 110.
    EXPECT_EQ(overlay->progressContainer()->frame(), Rect(160, 110, 80, 80));
    // Also centred in the whole screen, (400 - 30) / 2 = 185 and (300 - 30) / 2 = 135, so this
    // frame is not relative to the 80-point container.
    EXPECT_EQ(overlay->progressIndicator()->frame(), Rect(185, 135, 30, 30));
    screen->hideModalProgress();
    advance(0);
    advance(0.3);
    window->sendEvent(at(plat::EventType::LeftMouseDown, {150, 150}));
    EXPECT_EQ(target->clicks, 2);
}

TEST_F(Overlay, HidingWithoutAnOverlayOnlyOpensTheWindowAgain) {
    // Closed by hand, with no overlay shown, so hide must open the window without finding anything
    // to remove.
    shell->accepts = false;
    screen->hideModalProgress();
    EXPECT_TRUE(shell->accepts);
    EXPECT_EQ(overlays(), 0u);
}

TEST_F(Overlay, BackOrCloseAsksTheRightPane) {
    screen->backOrClose();
    EXPECT_EQ(shell->backs, 1);
    shell->modal = true;
    screen->backOrClose();
    EXPECT_EQ(shell->hides, 1);
    // Still 1: hiding the modal view takes the place of going back and does not come on top of it.
    EXPECT_EQ(shell->backs, 1);
}

TEST_F(Overlay, AProgressHiddenAtOnceDrawsNothing) {
    auto marker = OVView::make<DrawCounter>(Rect(0, 0, 10, 10));
    screen->view()->addSubview(marker);
    window->makeKeyAndOrderFront();
    // Waits until both views have drawn once. A first draw still pending would otherwise be
    // counted later and blamed on the overlay.
    ASSERT_TRUE(uitest::pumpUntil([&] { return marker->draws > 0 && target->drawCount() > 0; }));
    const uint64_t beneath = target->drawCount();
    screen->showModalProgress();
    // A copy, because progressView() is null after the hide and the last checks still read this
    // overlay.
    auto overlay = screen->progressView();
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->layer()->presentationOpacity(), 0.0);
    screen->hideModalProgress();
    // Gone with no advance in between: an overlay that never showed anything is removed at once,
    // without a fade out.
    EXPECT_EQ(overlays(), 0u);
    EXPECT_EQ(screen->progressView(), nullptr);
    // Takes the clock past the time the fade would have needed, so a run left behind would have
    // its chance to draw.
    advance(0);
    advance(0.3);
    // One paint pass draws every region asked for: once the marker has
    // drawn again, anything the overlay had dirtied has been drawn too.
    const int markerDraws = marker->draws;
    marker->setNeedsDisplay(true);
    ASSERT_TRUE(uitest::pumpUntil([&] { return marker->draws > markerDraws; }));
    EXPECT_EQ(target->drawCount(), beneath);
    EXPECT_EQ(overlay->progressContainer()->drawCount(), 0u);
    EXPECT_EQ(overlay->progressIndicator()->drawCount(), 0u);
}

TEST_F(Overlay, ItFadesInFromNothingAndOutFromWhatItShows) {
    screen->showModalProgress();
    plat::Layer* layer = screen->progressView()->layer();
    // Before the fade's first step nothing shows, not the end value.
    EXPECT_DOUBLE_EQ(layer->presentationOpacity(), 0.0);
    EXPECT_TRUE(screen->progressView()->isHidden());
    // The first step unhides the overlay while its opacity is still at the starting value, so
    // there is no flash when it appears.
    advance(0);
    EXPECT_NEAR(layer->presentationOpacity(), 0.0, 1e-6);
    EXPECT_FALSE(screen->progressView()->isHidden());
    // Stops partway through the fade in, which the two assertions below confirm: above 0 and below
    // the final 0.8.
    advance(0.05);
    const double shown = layer->presentationOpacity();
    ASSERT_GT(shown, 0.0);
    ASSERT_LT(shown, 0.8);
    screen->hideModalProgress();
    // Hiding starts from the opacity on screen at that moment. A fade out from 0.8 would make the
    // overlay jump brighter first.
    EXPECT_DOUBLE_EQ(layer->presentationOpacity(), shown);
    advance(0);
    EXPECT_NEAR(layer->presentationOpacity(), shown, 1e-6);
    double last = shown;
    // At most 20 steps of 0.01, so the fade out has 0.2 to finish in. If it takes longer, the
    // check after the loop fails.
    for (int step = 0; step < 20 && overlays() > 0; ++step) {
        advance(0.01);
        if (overlays() == 0) break;  // the layer went with its view
        // May stay level but not rise from one step to the next. The small margin allows for
        // rounding.
        EXPECT_LE(layer->presentationOpacity(), last + 1e-6);
        last = layer->presentationOpacity();
    }
    EXPECT_EQ(overlays(), 0u);
    EXPECT_EQ(screen->progressView(), nullptr);
}

TEST_F(Overlay, AShowDuringTheFadeOutKeepsTheOverlay) {
    screen->showModalProgress();
    advance(0);
    advance(0.3);
    screen->hideModalProgress();
    advance(0);
    // Leaves the fade out halfway, with the overlay still in the tree and still partly visible.
    advance(0.05);
    const double shown = screen->progressView()->layer()->presentationOpacity();
    ASSERT_GT(shown, 0.0);
    // A second hide while the first is running must not cut the fade short. The show after it then
    // has to turn the fade round from the opacity reached so far.
    screen->hideModalProgress();
    screen->showModalProgress();
    EXPECT_DOUBLE_EQ(screen->progressView()->layer()->presentationOpacity(), shown);
    advance(0);
    advance(0.3);
    // The interrupted fade out must not remove the overlay when its time is up, so one is still
    // there after the full 0.3.
    EXPECT_EQ(overlays(), 1u);
    EXPECT_NEAR(screen->progressView()->layer()->presentationOpacity(), 0.8, 1e-6);
    // An ordinary hide still works afterwards, so nothing from the interrupted one is left in the
    // way.
    screen->hideModalProgress();
    advance(0);
    advance(0.3);
    EXPECT_EQ(overlays(), 0u);
}
