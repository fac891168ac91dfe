// Screens on a navigation controller: hook order, the stack, the slide's
// start and end offsets, the lock, and the bar's slot layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVNavigationController.h"
#include "uikit/text/OVSearchTextField.h"

using namespace lumoro;
using plat::AnimationEngine;
using plat::Point;
using plat::Rect;

namespace {

// Shared by all screens of a test, so calls on different screens come out in one order. SetUp
// empties it because it outlives a single test.
std::vector<std::string> gHooks;

// Writes each appearance hook with the screen's name into the shared list, which makes the order
// across two screens visible.
class Screen : public OVViewController {
public:
    Screen(Rect frame, std::string name) : OVViewController(frame), name_(std::move(name)) {}
    void viewWillAppear(bool) override { gHooks.push_back(name_ + " willAppear"); }
    // The other three hooks replace the base class's versions outright, but this one calls it
    // first and then records the hook.
    void viewDidAppear(bool a) override {
        OVViewController::viewDidAppear(a);
        gHooks.push_back(name_ + " didAppear");
    }
    void viewWillDisappear(bool) override { gHooks.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { gHooks.push_back(name_ + " didDisappear"); }

private:
    std::string name_;
};

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        // With the manual clock a slide moves only when a test calls advance(), so positions
        // half-way can be checked exactly. The engine is shared, so TearDown has to give it back
        // its own clock.
        AnimationEngine::shared().useManualClock(true);
        gHooks.clear();
        nav = OVViewController::make<OVNavigationController>(Rect(0, 0, 600, 400));
        // The height of 350 is what the bar of 50 leaves of the controller's 400.
        s = OVViewController::make<Screen>(Rect(0, 0, 600, 350), "S");
        t = OVViewController::make<Screen>(Rect(0, 0, 600, 350), "T");
    }
    void TearDown() override { AnimationEngine::shared().useManualClock(false); }
    void advance(double seconds) { AnimationEngine::shared().advance(seconds); }
    std::shared_ptr<OVNavigationController> nav;
    std::shared_ptr<Screen> s, t;
};

}  // namespace

TEST_F(Navigation, PushPushBackRunsTheHooksInOrderWithTheSlideOffsets) {
    nav->pushViewController(s, false);
    EXPECT_FALSE(nav->isLocked());
    nav->pushViewController(t, true);
    ASSERT_TRUE(nav->isLocked());
    // Advancing by 0 gives the new animation its first step, so that the layer shows the start of
    // the slide.
    advance(0);
    EXPECT_EQ(t->view()->layer()->presentationPosition().x, 200);  // round(600 / 3)
    advance(0.35);
    ASSERT_FALSE(nav->isLocked());
    EXPECT_EQ(t->view()->frame().origin, (Point{0, 0}));

    gHooks.clear();
    nav->goBackWithAnimation(true);
    ASSERT_TRUE(nav->isLocked());
    advance(0);
    // Going back, the returning screen comes in from the left by the same third of the width, 600
    // / 3 = 200, while the leaving one moves towards 600.
    EXPECT_EQ(s->view()->layer()->presentationPosition().x, -200);
    advance(0.15);
    double mid = t->view()->layer()->presentationPosition().x;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 600);
    // 0.15 + 0.2 adds up to the same 0.35 seconds that ended the first slide.
    advance(0.2);
    EXPECT_FALSE(nav->isLocked());
    // Both "will" hooks run before both "did" hooks, and in each pair the leaving screen comes
    // first.
    EXPECT_EQ(gHooks, (std::vector<std::string>{"T willDisappear", "S willAppear", "T didDisappear", "S didAppear"}));
    ASSERT_EQ(nav->viewControllerStack().size(), 1u);
    EXPECT_EQ(nav->viewControllerStack()[0], s);
    EXPECT_EQ(nav->currentController(), s);
    EXPECT_TRUE(t->view()->isHidden());
    EXPECT_EQ(t->view()->superview(), nullptr);
    EXPECT_EQ(s->view()->frame(), Rect(0, 0, 600, 350));
}

TEST_F(Navigation, PushWhileLockedIsIgnoredAndDirectTransitionLogs) {
    nav->pushViewController(s, true);
    ASSERT_TRUE(nav->isLocked());
    // A push during a slide is not added to the stack, so the count stays at 1.
    nav->pushViewController(t, true);
    EXPECT_EQ(nav->viewControllerStack().size(), 1u);
    // The capture starts after the ignored push, so the error it finds comes from the direct call.
    plat::log::Capture capture;
    nav->setCurrentViewController(t, false);
    // The line number between the two pieces of text is left out, so moving code in the controller
    // does not break this test.
    EXPECT_TRUE(capture.contains("ERROR setCurrentViewController [Line "));
    EXPECT_TRUE(capture.contains("] Navigtion Controller is locked"));
    EXPECT_EQ(nav->currentController(), s);
    advance(0);
    advance(0.4);
    EXPECT_FALSE(nav->isLocked());
}

TEST_F(Navigation, WindowClosingHalfWayStillUnlocksAndTheNextPushWorks) {
    auto window = std::make_unique<plat::Window>(Rect(0, 0, 600, 400));
    window->setContentView(nav->view());
    window->makeKeyAndOrderFront();
    nav->pushViewController(s, false);
    nav->pushViewController(t, true);
    advance(0);
    advance(0.15);
    // The window closes 0.15 seconds into a slide of 0.35. The controller still owns its view, and
    // the lock must be released by the clock running on, not by anything the window does.
    window->close();
    window.reset();
    advance(0.3);
    EXPECT_FALSE(nav->isLocked());
    nav->pushViewController(s, false);
    EXPECT_EQ(nav->currentController(), s);
    EXPECT_EQ(nav->viewControllerStack().back(), s);
}

TEST_F(Navigation, AScreenDroppedMidSlideStillUnlocks) {
    nav->pushViewController(s, false);
    {
        auto u = OVViewController::make<Screen>(Rect(0, 0, 600, 350), "U");
        nav->pushViewController(u, true);
        advance(0);
        // Clearing the stack in the middle of the slide takes away the controller's hold on the
        // screens. At the end of this block the incoming screen loses its last owner in the test.
        nav->clear();
    }
    // The outgoing screen's layer goes with its last owner; the lock must not.
    s.reset();
    advance(0.4);
    EXPECT_FALSE(nav->isLocked());
}

TEST_F(Navigation, PushingTheCurrentScreenAgainRunsTheHooksOnItOnly) {
    nav->pushViewController(s, false);
    gHooks.clear();
    nav->pushViewController(s, true);
    // There is nothing to slide between, so the controller does not lock although an animation was
    // asked for. The one screen plays both parts and gets the hooks of the leaving and the
    // arriving screen, and the stack does not grow.
    EXPECT_FALSE(nav->isLocked());
    EXPECT_EQ(gHooks, (std::vector<std::string>{"S willDisappear", "S willAppear", "S didDisappear", "S didAppear"}));
    EXPECT_EQ(nav->viewControllerStack().size(), 1u);
}

TEST_F(Navigation, BarHidingScreensGetTheFullHeight) {
    s->setIsNavigationBarHidden(true);
    nav->pushViewController(s, false);
    EXPECT_TRUE(nav->nagivationBarView()->isHidden());
    // Without the bar the screen gets the full 400 points. The next push brings the bar back and
    // the height to 400 - 50 = 350.
    EXPECT_EQ(s->view()->frame().size, (plat::Size{600, 400}));
    nav->pushViewController(t, false);
    EXPECT_FALSE(nav->nagivationBarView()->isHidden());
    EXPECT_EQ(t->view()->frame().size, (plat::Size{600, 350}));
}

TEST_F(Navigation, BarViewsOfTheCurrentScreenChangeTheBarAtOnce) {
    nav->pushViewController(s, false);
    auto title = OVView::make(Rect(0, 0, 10, 10));
    t->setCenterNavigationBarView(title);
    // The other screen is not the current one yet. Its title is kept with the screen and reaches
    // the bar only when that screen is pushed.
    EXPECT_EQ(nav->nagivationBarView()->centerView(), nullptr);
    auto left = OVView::make(Rect(0, 0, 40, 20));
    s->setLeftNavigationBarView(left);
    EXPECT_EQ(nav->nagivationBarView()->leftView(), left);
    nav->pushViewController(t, false);
    EXPECT_EQ(nav->nagivationBarView()->centerView(), title);
    // The new screen has no left view of its own, so the one from the previous screen must leave
    // the bar.
    EXPECT_EQ(nav->nagivationBarView()->leftView(), nullptr);
}

// A width of 0 leaves that slot empty, and the expected numbers for its side are then not checked.
struct BarCase {
    double leftW, leftH, rightW, rightH;
    double centerX, centerW;
    double leftY, rightX, rightY;
};

class BarLayout : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarLayout, CentreSpansBetweenTheWiderSideAndSidesAreCentredVertically) {
    const BarCase& c = GetParam();
    auto bar = OVView::make<OVNavigationBar>(Rect(0, 350, 600, 50));
    if (c.leftW > 0) bar->setLeftView(OVView::make(Rect(0, 0, c.leftW, c.leftH)), true);
    if (c.rightW > 0) bar->setRightView(OVView::make(Rect(0, 0, c.rightW, c.rightH)), false);
    bar->setCenterView(OVView::make(Rect(0, 0, 5, 5)));
    // The centre starts at 32 plus the wider side, and its width is 540 less twice the wider side.
    // With 80 on the left and 60 on the right that is 32 + 80 = 112 and 540 - 160 = 380. The right
    // view ends 30 points before the bar's edge: 600 - 30 - 60 = 510.
    EXPECT_EQ(bar->centerViewBlock()->frame(), Rect(c.centerX, 0, c.centerW, 50));
    // The centre view came in at 5 points wide and is stretched to its slot, while the side views
    // keep their own size.
    EXPECT_EQ(bar->centerView()->frame().width(), c.centerW);
    if (c.leftW > 0) EXPECT_EQ(bar->leftViewBlock()->frame(), Rect(32, c.leftY, c.leftW, c.leftH));
    if (c.rightW > 0) EXPECT_EQ(bar->rightViewBlock()->frame(), Rect(c.rightX, c.rightY, c.rightW, c.rightH));
}

// Both sides, only the right, only the left, and none. The second case shows that a right view
// alone still moves the centre's start to 32 + 60 = 92. In the first, the height of 25 gives (50 -
// 25) / 2 = 12.5, so half points are kept.
INSTANTIATE_TEST_SUITE_P(Slots, BarLayout,
                         ::testing::Values(BarCase{80, 20, 60, 25, 112, 380, 15, 510, 12.5},
                                           BarCase{0, 0, 60, 20, 92, 420, 0, 510, 15},
                                           BarCase{50, 30, 0, 0, 82, 440, 10, 0, 0},
                                           BarCase{0, 0, 0, 0, 32, 540, 0, 0, 0}));

TEST(NavigationBar, EmptyingASlotAndWideningTheBar) {
    auto root = OVView::make(Rect(0, 0, 600, 400));
    root->setAutoresizesSubviews(true);
    auto bar = OVView::make<OVNavigationBar>(Rect(0, 350, 600, 50));
    root->addSubview(bar);
    bar->setLeftView(OVView::make(Rect(0, 0, 80, 20)));
    bar->setRightView(OVView::make(Rect(0, 0, 60, 20)));
    bar->setLeftView(nullptr);
    // With the left view of 80 gone, the right one of 60 is the wider side, and the centre grows
    // from 380 to 540 - 120 = 420.
    EXPECT_EQ(bar->centerViewBlock()->frame(), Rect(92, 0, 420, 50));
    root->setFrameSize({700, 400});
    // The bar follows the root's width only and keeps its height and its place at the top. The 100
    // extra points move the right slot from 510 to 610 and widen the centre from 420 to 520.
    EXPECT_EQ(bar->frame(), Rect(0, 350, 700, 50));
    EXPECT_EQ(bar->rightViewBlock()->frame().minX(), 610);
    EXPECT_EQ(bar->centerViewBlock()->frame().width(), 520);
}

#include "uikit/screens/OVBackButton.h"
#include "uikit/screens/OVKitShell.h"

// An arrow wider than two spaces stands beside the title, not over its first letter.
TEST(BackButton, AWideArrowPushesTheTitleBesideIt) {
    struct ArrowShell : OVKitShell {
        void makeFirstController(OVViewController&) override {}
        bool rightPaneShowsModalView() override { return false; }
        void rightPaneHideModalView(bool, bool) override {}
        void navigationGoBack() override {}
        void setMainWindowAcceptsEvents(bool) override {}
        void post(const std::string&) override {}
        // An arrow of 24 points, wider than two spaces. The shell's other methods do nothing
        // because making the button needs only the image.
        plat::ImagePtr imageNamed(const std::string&) override { return plat::Image::make({24, 24}); }
    };
    setKitShell(std::make_shared<ArrowShell>());
    auto button = OVView::make<OVBackButton>(Rect(5, 5, 10, 10), "Back");
    // The arrow is fetched while the button is made, so the shell can go before the checks and is
    // not left set for other tests.
    setKitShell(nullptr);
    ASSERT_TRUE(button->text().has_value());
    const std::string text = *button->text();
    const size_t spaces = text.find_first_not_of(' ');
    ASSERT_EQ(text.substr(spaces), "Back");
    // With only the leading spaces as its text, the button measures where the title would begin.
    // That point must not lie left of the arrow's right edge.
    button->setText(text.substr(0, spaces));
    EXPECT_GE(button->sizeOfText().width, button->imageView()->frame().maxX());
}

// A press on the button makes the shell go back (a button without a target never clicked).
TEST(BackButton, APressGoesBack) {
    struct BackShell : OVKitShell {
        void makeFirstController(OVViewController&) override {}
        bool rightPaneShowsModalView() override { return false; }
        void rightPaneHideModalView(bool, bool) override {}
        void navigationGoBack() override { ++backs; }
        void setMainWindowAcceptsEvents(bool) override {}
        void post(const std::string&) override {}
        plat::ImagePtr imageNamed(const std::string&) override { return nullptr; }
        int backs = 0;
    };
    auto shell = std::make_shared<BackShell>();
    setKitShell(shell);
    auto button = OVView::make<OVBackButton>(Rect(5, 5, 10, 10), "Back");
    button->mouseDown(plat::Event{});
    button->mouseUp(plat::Event{});
    // Press and release together make one step back, not one each.
    EXPECT_EQ(shell->backs, 1);
    // The button asks the shell when it is clicked, so here the shell may go only after the click.
    setKitShell(nullptr);
}

TEST(BackButton, TitleAfterTwoSpacesAndTenPointsWider) {
    auto button = OVView::make<OVBackButton>(Rect(5, 5, 10, 10), "Chats");
    ASSERT_TRUE(button->text().has_value());
    EXPECT_EQ(*button->text(), "  Chats");
    EXPECT_EQ(button->frame().width(), button->sizeOfText().width + 10);
    // The origin passed in, (5, 5), is replaced by the button's own fixed place. The width passed
    // in gives way to the title's width plus 10.
    EXPECT_EQ(button->frame().origin, (Point{0, 1}));
    EXPECT_FALSE(button->acceptCursor());
}

namespace {

// A screen's own search field: derived from the kit's, so not the kit's class.
class ScreenSearchField : public OVSearchTextField {
public:
    using OVSearchTextField::OVSearchTextField;
};

// The input turns the window's first offer down by design; the second is taken.
void focus(plat::Window& window, OVSearchTextField& field) {
    if (!window.makeFirstResponder(field.textField().get())) window.makeFirstResponder(field.textField().get());
}

}  // namespace

TEST_F(Navigation, PushEndsEditingOnlyInTheOutgoingScreensKitSearchFields) {
    plat::Window window(Rect(0, 0, 600, 400));
    window.setContentView(nav->view());
    window.makeKeyAndOrderFront();
    auto kitField = OVSearchTextField::make(Rect(10, 10, 240, 30));
    auto ownField = OVView::make<ScreenSearchField>(Rect(10, 60, 240, 30));
    auto holder = std::make_shared<plat::View>(Rect(0, 0, 600, 200));
    holder->addSubview(kitField);  // one level down: the search looks through the whole tree
    s->view()->addSubview(holder);
    s->view()->addSubview(ownField);
    nav->pushViewController(s, false);
    auto u = OVViewController::make<Screen>(Rect(0, 0, 600, 350), "U");
    // The screen with both fields is no longer the current one. The subclass's field can now move
    // to this screen's view and be tested there by itself.
    nav->pushViewController(u, false);

    // A field that is only the screen's subclass keeps the typing across an animated push.
    u->view()->addSubview(ownField);
    focus(window, *ownField);
    nav->pushViewController(t, true);
    EXPECT_NE(window.firstResponder(), nullptr);
    // The slide has to finish here, or the lock would make the controller ignore the next push.
    advance(0);
    advance(0.4);

    // The kit's own field, anywhere in the outgoing screen, ends its editing at once.
    nav->pushViewController(s, false);
    focus(window, *kitField);
    // Makes sure that editing had begun, as otherwise the empty responder after the push would
    // prove nothing.
    ASSERT_NE(window.firstResponder(), nullptr);
    nav->pushViewController(t, true);
    // Read before the clock moves, so the editing was ended by the push itself and not by the end
    // of the slide.
    EXPECT_EQ(window.firstResponder(), nullptr);
    advance(0);
    advance(0.4);
    EXPECT_FALSE(nav->isLocked());
}

namespace {

// A screen whose viewDidAppear gives the keys to an input of its own, as the
// conversation screen gives them to its composer.
class ComposingScreen : public Screen {
public:
    ComposingScreen(Rect frame, std::string name)
        : Screen(frame, std::move(name)), input(OVSearchTextField::make(Rect(10, 10, 240, 30))) {}
    void viewDidAppear(bool animated) override {
        Screen::viewDidAppear(animated);
        // The hook runs each time the screen appears, so the input is added only the first time.
        // Without a window there is nothing to take the keys from, and the focus step is skipped.
        if (!input->superview()) view()->addSubview(input);
        if (auto* window = view()->window()) focus(*window, *input);
    }
    std::shared_ptr<OVSearchTextField> input;
};

}  // namespace

TEST_F(Navigation, AScreenThatGaveItsOwnInputTheKeysAsItAppearedKeepsThemThere) {
    plat::Window window(Rect(0, 0, 600, 400));
    window.setContentView(nav->view());
    window.makeKeyAndOrderFront();
    auto composing = OVViewController::make<ComposingScreen>(Rect(0, 0, 600, 350), "C");
    nav->pushViewController(s, false);
    // Pushed without animation, so the screen has appeared and its hook has run when the call
    // returns.
    nav->pushViewController(composing, false);
    EXPECT_EQ(window.firstResponder(), composing->input->textField().get()) << "switched to";
    // Pushing the current screen again runs its hooks once more. The input must still have the
    // keys afterwards, and the screen must not have taken them for itself.
    nav->pushViewController(composing, false);
    EXPECT_EQ(window.firstResponder(), composing->input->textField().get()) << "shown again";
    // A screen that gave them to none of its views takes them itself.
    nav->pushViewController(t, false);
    // The responder is the screen's controller, not its view.
    EXPECT_EQ(window.firstResponder(), t.get());
}
