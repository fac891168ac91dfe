// The menu popover on screen: its two child windows against a button, what
// closes it and what does not, showing again, the fades, the hover exit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ActivationCenter.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVLayerControl.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/menus/OVMenuPopoverWindow.h"
#include "uikit/screens/OVViewController.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Point;
using plat::Rect;
using plat::RectEdge;

namespace {

// Three rows give content of 200 x 120 (3 x 36 + 12). The sizes and sample points in the tests
// below rest on this, so another number of items would change them.
plat::MenuPtr threeItems() {
    auto menu = plat::Menu::make();
    for (const char* title : {"Available", "On break", "Logged out"}) menu->addItem(menuItemWithTitle(title, {}));
    return menu;
}

// Puts a button and a second view into a window and makes a popover without fades, so that in most
// tests the callbacks have run when show() or close() returns. The four callbacks write their
// names into one list, which shows their order.
class MenuPopoverOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<plat::Window>(Rect(100, 100, 500, 400));
        // The button is a layer control because the hover test needs a view that knows whether it
        // is hovered.
        button = OVView::make<OVLayerControl>(Rect(200, 250, 80, 30));
        other = OVView::make(Rect(20, 20, 60, 30));
        host->contentView()->addSubview(button);
        host->contentView()->addSubview(other);
        host->makeKeyAndOrderFront();
        popover = OVMenuPopover::make(threeItems());
        popover->setAnimates(false);
        popover->willShowBlock = [this](OVMenuPopover&) { events.push_back("willShow"); };
        popover->didShowBlock = [this](OVMenuPopover&) { events.push_back("didShow"); };
        popover->willCloseBlock = [this](OVMenuPopover&) { events.push_back("willClose"); };
        popover->didCloseBlock = [this](OVMenuPopover&) { events.push_back("didClose"); };
    }
    void TearDown() override {
        // A fade may still be running: its end must not reach this fixture.
        popover->willShowBlock = popover->didShowBlock = popover->willCloseBlock = popover->didCloseBlock = nullptr;
        popover->setAnimates(false);
        popover->close();
    }
    // The empty rectangle stands for the button's whole bounds. The popover is centred on the
    // button's 80 points, not on its corner.
    void show(RectEdge edge = RectEdge::MinY) { popover->showRelativeToRect({}, *button, edge); }
    void click(plat::Window& window, Point p) {
        plat::synth::mouseDown(window, p);
        plat::synth::mouseUp(window, p);
    }
    // Uses the content's origin because the button's frame is relative to the content view. It is
    // read on each call, so the result stays right after a test has moved the window.
    Rect buttonOnScreen() const {
        const Point o = host->contentRect().origin;
        return {o.x + 200, o.y + 250, 80, 30};
    }

    std::unique_ptr<plat::Window> host;
    std::shared_ptr<OVLayerControl> button;
    plat::ViewPtr other;
    std::shared_ptr<OVMenuPopover> popover;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(MenuPopoverOnScreen, ThreeItemsBelowAButton) {
    show();
    ASSERT_TRUE(popover->isShown());
    const Rect b = buttonOnScreen();
    const Rect frame = popover->popoverWindow()->frame();
    // The content of 200 x 120 with its border of 1 all round and the band of 12 on top: 202 x
    // 134.
    EXPECT_EQ(frame.size, plat::Size(202, 134));
    EXPECT_EQ(frame.minX(), b.midX() - 101) << "centred on the button";
    EXPECT_EQ(frame.maxY(), b.minY()) << "its top touching the button's bottom";
    EXPECT_EQ(popover->shadowWindow()->frame(), frame);

    // The white box begins 13 points below the button: the content fills it.
    auto* content = popover->contentViewController()->view().get();
    EXPECT_EQ(content->frame(), Rect(1, 1, 200, 120));
    // The distance is measured from the top of the window: the content ends at 121 of 134, which
    // leaves the band of 12 and the border of 1.
    EXPECT_EQ(frame.height() - content->convertRectTo(content->bounds(), nullptr).maxY(), 13);
    EXPECT_EQ(popover->backgroundView()->popoverEdge(), RectEdge::MinY);

    // Both windows ride on the button's window; the parent keeps the keyboard.
    EXPECT_EQ(popover->popoverWindow()->parentWindow(), host.get());
    EXPECT_EQ(popover->shadowWindow()->parentWindow(), host.get());
    EXPECT_TRUE(host->isKeyWindow());
    // Without a fade the shadow window stays at its still alpha. The fade test expects a different
    // constant once the popover has faded in.
    EXPECT_DOUBLE_EQ(popover->shadowWindow()->alphaValue(), OVMenuPopover::kShadowAlphaStill);
    EXPECT_EQ(events, (std::vector<std::string>{"willShow", "didShow"}));
    EXPECT_EQ(popover->positioningView(), button.get());
}

TEST_F(MenuPopoverOnScreen, PixelsOutsideTheOutlineAreClear) {
    show();
    auto image = popover->popoverWindow()->snapshot();
    // One pixel per point, so the sample points below can be read as points in the window.
    ASSERT_EQ(image->pixelWidth(), 202);
    // pixelFromTop counts rows downwards, so row 5 is in the band at the top of a popover that
    // hangs below its button.
    EXPECT_EQ(image->pixelFromTop(100, 5).alpha, 0) << "the band between the button and the box";
    EXPECT_EQ(image->pixelFromTop(1, 13).alpha, 0) << "outside the box's top left corner";
    EXPECT_GT(image->pixelFromTop(190, 70).alpha, 0.95) << "inside the white box";
    EXPECT_GT(image->pixelFromTop(190, 70).red, 0.95);
    auto shadow = popover->shadowWindow()->snapshot();
    EXPECT_EQ(shadow->pixelFromTop(100, 5).alpha, 0) << "the shadow copy is cut the same way";
}

TEST_F(MenuPopoverOnScreen, ShowsAboveWhenThereIsNoRoomBelow) {
    const Rect visible = plat::BorderlessWindow::visibleScreenFrame(host.get());
    // Put the button 50 points above the bottom of the screen.
    host->setFrameOrigin({100, visible.minY() + 50 - 250});
    show(RectEdge::MinY);
    EXPECT_EQ(popover->backgroundView()->popoverEdge(), RectEdge::MaxY);
    EXPECT_EQ(popover->popoverWindow()->frame().minY(), buttonOnScreen().maxY());
}

TEST_F(MenuPopoverOnScreen, TransientClosesOnAClickOutsideButNotOnTheButton) {
    show();
    click(*host, {220, 260});  // the button
    EXPECT_TRUE(popover->isShown());
    // The popover's window is 134 high and its box ends at 121, so y = 128 hits the empty band. It
    // draws nothing there, but a click on it still counts as inside.
    click(*popover->popoverWindow(), {100, 128});  // inside the popover, on its clear band
    EXPECT_TRUE(popover->isShown());
    click(*host, {40, 30});  // elsewhere
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(events, (std::vector<std::string>{"willShow", "didShow", "willClose", "didClose"}));
    // Closing takes the event monitors away. One left behind would go on reacting to clicks after
    // the popover is gone.
    EXPECT_TRUE(popover->transientEventMonitors().empty());
}

TEST_F(MenuPopoverOnScreen, ClickOnTheSameSpotOfAnotherWindowCloses) {
    // The positioning view's hit test is made in the window the click is in:
    // the same window coordinates in another window are not the button.
    plat::Window second(Rect(150, 150, 500, 400));
    second.makeKeyAndOrderFront();
    // The host becomes the key window again after the second one, so the popover is shown from its
    // usual state and only the window of the click differs.
    host->makeKeyAndOrderFront();
    show();
    click(second, {220, 260});
    EXPECT_FALSE(popover->isShown());
}

TEST_F(MenuPopoverOnScreen, ClosesWhenTheApplicationIsDeactivated) {
    show();
    plat::synth::resignApplicationActive();
    EXPECT_FALSE(popover->isShown());
}

TEST_F(MenuPopoverOnScreen, ApplicationDefinedNeverClosesItself) {
    popover->setBehavior(plat::PopoverBehavior::ApplicationDefined);
    show();
    // With no monitors installed, neither the click elsewhere nor the deactivation below closes
    // the popover.
    EXPECT_TRUE(popover->transientEventMonitors().empty());
    click(*host, {40, 30});
    plat::synth::resignApplicationActive();
    EXPECT_TRUE(popover->isShown());
}

TEST_F(MenuPopoverOnScreen, SemitransientClosesOnAReleaseInTheKeyParentOnly) {
    popover->setBehavior(plat::PopoverBehavior::Semitransient);
    show();
    plat::synth::resignApplicationActive();
    EXPECT_TRUE(popover->isShown()) << "only transient popovers watch the application";

    // The parent lost the keyboard: the click that brings it back is spared.
    plat::Window elsewhere(Rect(650, 50, 100, 100));
    elsewhere.makeKeyAndOrderFront();
    // The loss of the keyboard may reach the popover only through the event loop, so the test
    // waits for the flag instead of reading it at once.
    uitest::pumpUntil([&] { return popover->parentWindowResignedKey(); }, 2);
    ASSERT_TRUE(popover->parentWindowResignedKey());
    host->makeKeyAndOrderFront();
    // The first click after the return only takes the flag down. The second, at the same point,
    // finds the flag down and closes the popover.
    click(*host, {40, 30});
    EXPECT_TRUE(popover->isShown());
    EXPECT_FALSE(popover->parentWindowResignedKey());
    click(*host, {40, 30});
    EXPECT_FALSE(popover->isShown());
}

TEST_F(MenuPopoverOnScreen, ShowingAgainMovesOrRebuilds) {
    show();
    auto firstWindow = popover->popoverWindow();
    events.clear();
    host->setFrameOrigin({120, 100});
    show(RectEdge::MinY);
    EXPECT_EQ(popover->popoverWindow(), firstWindow) << "same edge: the same windows, moved";
    EXPECT_EQ(popover->popoverWindow()->frame().maxY(), buttonOnScreen().minY());
    // Moving a popover that is already shown runs no callbacks, neither for showing nor for
    // closing.
    EXPECT_TRUE(events.empty());

    // Another edge needs a box of another shape, 214 x 122 instead of 202 x 134 with the band on
    // another side, so the windows are built anew.
    show(RectEdge::MaxX);
    EXPECT_NE(popover->popoverWindow(), firstWindow);
    EXPECT_FALSE(firstWindow->isVisible());
    EXPECT_EQ(popover->backgroundView()->popoverEdge(), RectEdge::MaxX);
    EXPECT_EQ(events, (std::vector<std::string>{"willShow", "didShow"})) << "no close callbacks for the old windows";
}

TEST_F(MenuPopoverOnScreen, CloseWithoutShowRunsNothingAndTheContentGetsItsSizeBack) {
    popover->close();
    EXPECT_TRUE(events.empty());
    popover->setContentSize({260, 90});
    show();
    // The size set by hand gets the same border and band: 260 + 2 = 262 and 90 + 2 + 12 = 104.
    EXPECT_EQ(popover->popoverWindow()->frame().size, plat::Size(262, 104));
    EXPECT_EQ(popover->contentViewController()->view()->frame().size, plat::Size(260, 90));
    popover->close();
    // The size set by hand holds while the popover is shown. After closing, the view is back at
    // the 200 x 120 it had from its three rows.
    EXPECT_EQ(popover->contentViewController()->view()->frame().size, plat::Size(200, 120));
}

TEST_F(MenuPopoverOnScreen, FadesInAndOut) {
    popover->setAnimates(true);
    show();
    // show() returns with the popover still fully clear. didShow runs only when the fade has
    // ended, so the list holds just willShow here.
    EXPECT_DOUBLE_EQ(popover->popoverWindow()->alphaValue(), 0);
    EXPECT_EQ(events, std::vector<std::string>{"willShow"});
    ASSERT_TRUE(uitest::pumpUntil([&] { return events.size() == 2; }, 3));
    EXPECT_DOUBLE_EQ(popover->popoverWindow()->alphaValue(), 1);
    EXPECT_DOUBLE_EQ(popover->shadowWindow()->alphaValue(), OVMenuPopover::kShadowAlphaShown);
    popover->close();
    // isShown() stays true until the fade out has ended, so after close() it does not yet tell
    // that the popover is going.
    EXPECT_TRUE(popover->isShown()) << "still fading out";
    ASSERT_TRUE(uitest::pumpUntil([&] { return !popover->isShown(); }, 3));
    EXPECT_EQ(events.back(), "didClose");
}

TEST_F(MenuPopoverOnScreen, EscapeClosesOnlyAPopoverThatTookTheKeyboard) {
    show();
    plat::synth::keyDown(*host, plat::KeyCode::Escape);
    EXPECT_TRUE(popover->isShown()) << "the parent kept the keyboard";
    popover->close();

    // By default the popover leaves the keyboard with its parent. With this set before show(), its
    // own window becomes the key window, and Escape reaches it.
    popover->setCanBecomeKey(true);
    show();
    EXPECT_TRUE(popover->popoverWindow()->isKeyWindow());
    plat::synth::keyDown(*popover->popoverWindow(), plat::KeyCode::Escape);
    EXPECT_FALSE(popover->isShown());
}

TEST_F(MenuPopoverOnScreen, HoverExitClosesAfterTheDelayUnlessTheMouseIsBackOrInThePopover) {
    popover->setHoverView(button);
    show();
    // Moves onto the button and off it again, because an exit needs an entry before it. An ASSERT
    // in a lambda leaves only the lambda, so the test body goes on after a failure here. The point
    // (40, 350) lies outside the button and the popover.
    auto leaveButton = [&] {
        plat::synth::mouseMove(*host, {230, 265});
        ASSERT_TRUE(button->isHovered());
        plat::synth::mouseMove(*host, {40, 350});
        ASSERT_FALSE(button->isHovered());
    };

    // Back on the button within the delay: stays.
    leaveButton();
    plat::synth::mouseMove(*host, {230, 265});
    // Waits past the delay, so the check that the exit started has had time to run and to find the
    // mouse back on the button.
    uitest::pumpFor(OVMenuPopover::kHoverExitDelay + 0.2);
    EXPECT_TRUE(popover->isShown());

    // Into the popover: stays as long as the mouse is there.
    leaveButton();
    plat::synth::mouseMove(*popover->popoverWindow(), {100, 60});
    EXPECT_TRUE(popover->isMouseInPopover());
    // Two delays, so that a check which finds the mouse in the popover and comes round again is
    // covered too.
    uitest::pumpFor(2 * OVMenuPopover::kHoverExitDelay + 0.2);
    EXPECT_TRUE(popover->isShown());

    // Out of both: closes once the check comes round.
    plat::synth::mouseMove(*host, {40, 350});
    EXPECT_FALSE(popover->isMouseInPopover());
    EXPECT_TRUE(uitest::pumpUntil([&] { return !popover->isShown(); }, 3));
}
