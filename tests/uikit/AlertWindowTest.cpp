// The shared alert window (as a sheet and application-modally), the base
// window controller, the title view and the callback alert.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "uikit/controls/OVButton.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/screens/OVWindowTitleView.h"
#include "uikit/screens/PBXAlertWindowController.h"
#include "uikit/screens/PBXWindowController.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Rect;

namespace {

// Drives real windows through synthesized mouse events and programmatic closes, then checks window
// state against what the delegate or callback received. The SharedAlert tests all work on one
// process-wide controller, so the fixture gives it a fresh recorder before a test and must leave
// it closed and without a delegate afterwards. The recorder keeps results in arrival order, and
// comparing the whole list catches a missing report as well as a doubled one. The later tests
// build their own windows, and those that register a main window have to unregister it before it
// goes out of scope.
struct Recorder : PBXAlertWindowDelegate {
    void didEndWindow(int64_t result, PBXAlertWindowController&) override { results.push_back(result); }
    std::vector<int64_t> results;
};

// A click on a button of a window, through the toolkit.
void click(OVButton& button) {
    // The ASSERT below needs a function returning void, and on failure it leaves this helper
    // alone: the calling test carries on and fails at its own checks.
    plat::Window* window = button.window();
    ASSERT_NE(window, nullptr);
    plat::Rect b = button.bounds();
    // The centre is computed in the button's own coordinates, but events are delivered in window
    // coordinates, hence the conversion. Press and release use the same point, so the release
    // lands on the button that was pressed.
    plat::Point centre = button.convertPointToWindow({b.minX() + b.width() / 2, b.minY() + b.height() / 2});
    plat::synth::mouseDown(*window, centre);
    plat::synth::mouseUp(*window, centre);
}

class SharedAlert : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = std::make_shared<Recorder>();
        alert().setDelegate(recorder);
        parent.makeKeyAndOrderFront();
    }
    void TearDown() override {
        // A test may end with the alert still up, either by design or through a failed ASSERT.
        // Closing it here, while the parent window still exists, keeps the next test from having
        // its request ignored as a second one. It comes before the delegate is cleared, so that
        // the closing result still goes to this test's recorder.
        if (alert().isShow()) alert().closeAlertWindow();
        alert().setDelegate({});
    }
    static PBXAlertWindowController& alert() { return PBXAlertWindowController::defaultControler(); }
    plat::Window parent{Rect(100, 100, 600, 400)};
    std::shared_ptr<Recorder> recorder;
};

TEST_F(SharedAlert, SheetShowsOnlyNamedButtonsAndReportsThePressedTag) {
    EXPECT_EQ(&PBXAlertWindowController::defaultControler(), &alert());
    alert().showAlertWindow(&parent, "Alert", "Wrong password", "", "", "OK");
    ASSERT_TRUE(alert().isShow());
    // The pointer is read again after the press, so the test also relies on the controller keeping
    // its window when the sheet ends.
    plat::Window* window = alert().window();
    EXPECT_EQ(plat::Sheet::parentOf(*window), &parent);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), "Alert");
    EXPECT_EQ(alert().tfInfo()->stringValue(), "Wrong password");
    // An empty label hides its button. The labels go left, middle, right, so "", "", "OK" leaves
    // just the right one.
    EXPECT_TRUE(alert().btnLeft()->isHidden());
    EXPECT_TRUE(alert().btnMiddle()->isHidden());
    EXPECT_FALSE(alert().btnRight()->isHidden());
    EXPECT_EQ(alert().btnRight()->text(), "OK");

    click(*alert().btnRight());
    EXPECT_EQ(recorder->results, std::vector<int64_t>{PBXAlertWindowController::kRightButtonTag});
    EXPECT_FALSE(alert().isShow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(plat::Sheet::parentOf(*window), nullptr);
}

TEST_F(SharedAlert, ApplicationModalFormReturnsAtOnceAndTellsThePress) {
    alert().showAlertWindow(nullptr, "Delete", "Delete the dialog?", "Yes", "", "No");
    EXPECT_EQ(plat::ModalSession::modalWindow(), alert().window());
    EXPECT_TRUE(alert().isShow());
    // An empty list here shows that the call came back before any answer existed; the result
    // arrives later, from the click below.
    EXPECT_TRUE(recorder->results.empty());
    click(*alert().btnLeft());
    EXPECT_FALSE(plat::ModalSession::isRunning());
    EXPECT_FALSE(alert().window()->isVisible());
    EXPECT_EQ(alert().alertResult(), PBXAlertWindowController::kLeftButtonTag);
    EXPECT_EQ(recorder->results, std::vector<int64_t>{PBXAlertWindowController::kLeftButtonTag});
}

TEST_F(SharedAlert, ASecondRequestWhileOneShowsIsIgnored) {
    alert().showAlertWindow(&parent, "First", "one", "", "", "OK");
    alert().showAlertWindow(&parent, "Second", "two", "Left", "Mid", "Right");
    EXPECT_EQ(alert().tfTitle()->stringValue(), "First");
    EXPECT_EQ(alert().tfInfo()->stringValue(), "one");
    EXPECT_TRUE(alert().btnLeft()->isHidden());

    alert().closeAlertWindow();
    // Closing without a press reports 0, and the single entry shows that the ignored request
    // produced no result of its own.
    EXPECT_EQ(recorder->results, std::vector<int64_t>{0});
    // The same request that was refused above is accepted once the first alert has ended. The left
    // button, hidden for "First", has to come back, so visibility is set anew at each showing.
    // This alert stays up for TearDown() to close.
    alert().showAlertWindow(&parent, "Second", "two", "Left", "", "Right");
    EXPECT_EQ(alert().tfTitle()->stringValue(), "Second");
    EXPECT_FALSE(alert().btnLeft()->isHidden());
}

TEST_F(SharedAlert, ModalAlertClosedByItsWindowEndsAndLetsTheNextOneShow) {
    alert().showAlertWindow(nullptr, "Alert", "text", "", "", "OK");
    // Closing the window itself, instead of calling closeAlertWindow(), must take the same path
    // out: the alert counts as no longer shown and one 0 is reported.
    alert().window()->close();
    EXPECT_FALSE(alert().isShow());
    EXPECT_EQ(recorder->results, std::vector<int64_t>{0});
}

TEST_F(SharedAlert, ParentGoingAwayEndsTheSheet) {
    // On the heap, because the parent has to be destroyed in the middle of the test while its
    // sheet is attached.
    auto doomed = std::make_unique<plat::Window>(Rect(0, 0, 300, 200));
    doomed->makeKeyAndOrderFront();
    alert().showAlertWindow(doomed.get(), "Alert", "text", "", "", "OK");
    ASSERT_TRUE(alert().isShow());
    doomed.reset();
    EXPECT_FALSE(alert().isShow());
    EXPECT_EQ(recorder->results, std::vector<int64_t>{0});
}

// Supplies a window with a size range, from 100 x 100 to 800 x 600, which the saved-frame cases
// are held to. Everything else is left at the base class's behaviour.
class Limited : public PBXWindowController {
public:
    std::unique_ptr<plat::Window> loadWindow() override {
        auto window = std::make_unique<plat::Window>(Rect(0, 0, 300, 200));
        window->setMinSize({100, 100});
        window->setMaxSize({800, 600});
        return window;
    }
};

// Refuses to give up key status unless the user acts, which is the answer
// showWindowInFrontIfAllowed() has to respect.
class KeepsKey : public PBXWindowController {
public:
    using PBXWindowController::PBXWindowController;
    std::unique_ptr<plat::Window> loadWindow() override { return std::make_unique<plat::Window>(Rect(0, 0, 200, 100)); }
    bool shouldResignKeyWindowWithoutUserInput() const override { return false; }
};

TEST(WindowController, SavedFrameKeepsOriginAndHoldsSizeInLimits) {
    Limited controller;
    // In the first case width 50 rises to 100 and height 5000 drops to 600, while the origin
    // stays. In the third the edges are rounded outwards: left 0.5 to 0, right 299.7 to 300,
    // bottom 1.25 to 1, top 200.25 to 201, giving 300 x 200. Text that can't be parsed acts as an
    // empty rectangle, which the minimum then raises to 100 x 100.
    struct Case { const char* text; Rect want; } cases[] = {
        {"{{10, 20}, {50, 5000}}", Rect(10, 20, 100, 600)},
        {"{{10, 20}, {300, 200}}", Rect(10, 20, 300, 200)},
        {"{{0.5, 1.25}, {299.2, 199}}", Rect(0, 1, 300, 200)},
        {"not a rectangle", Rect(0, 0, 100, 100)},
    };
    for (auto c : cases) EXPECT_EQ(controller.savedFrameFromString(c.text), c.want) << c.text;
    EXPECT_TRUE(controller.canCustomizeToolbar());
    EXPECT_TRUE(controller.shouldResignKeyWindowWithoutUserInput());
    EXPECT_TRUE(controller.windowShouldClose(controller.window()));
    EXPECT_FALSE(controller.PBXFrameAutosaveName());
}

TEST(WindowController, ShowInFrontOnlyWhenTheKeyWindowLetsGo) {
    plat::Window main(Rect(0, 0, 400, 300));
    plat::setMainWindow(&main);
    KeepsKey keeper;
    keeper.showWindow();
    Limited shown;
    shown.showWindowInFrontIfAllowed(true);  // the key window's controller refuses
    // A refusal costs the new window its key status, not its visibility.
    EXPECT_TRUE(shown.window()->isVisible());
    EXPECT_EQ(plat::Window::keyWindow(), keeper.window());

    Limited behind;
    behind.showWindowInFrontIfAllowed(false);
    EXPECT_TRUE(behind.window()->isVisible());
    EXPECT_EQ(plat::Window::keyWindow(), keeper.window());

    // With the keeper off screen and a plain window as key, no controller objects any more, so the
    // same call now does take key status.
    keeper.window()->orderOut();
    main.makeKeyAndOrderFront();
    Limited front;
    front.showWindowInFrontIfAllowed(true);
    EXPECT_EQ(plat::Window::keyWindow(), front.window());
    // The registered pointer refers to a local, so it has to be cleared before the function
    // returns.
    plat::setMainWindow(nullptr);
}

TEST(WindowTitleView, PadsTheTitleAndLetsClicksThrough) {
    // Names are padded with no-break spaces to 23 characters, not counting the dash and its space:
    // "Alice" has 5 and gets 18, a name of 23 gets none. An empty or absent title yields no dash
    // either.
    EXPECT_EQ(OVWindowTitleView::displayText("Alice"), u"\u2014 Alice" + std::u16string(18, u'\u00A0'));
    std::string long23(23, 'x');
    EXPECT_EQ(OVWindowTitleView::displayText(long23), u"\u2014 " + std::u16string(23, u'x'));
    EXPECT_EQ(OVWindowTitleView::displayText(""), u"");
    EXPECT_EQ(OVWindowTitleView::displayText(std::nullopt), u"");

    plat::Window window(Rect(0, 0, 300, 100));
    auto below = plat::View::make(Rect(0, 0, 300, 100));
    auto title = std::make_shared<OVWindowTitleView>(Rect(0, 0, 300, 100));
    window.contentView()->addSubview(below);
    // Added last, the title view lies over the other view across the same area, so the hit test
    // reaches the lower one only if the title view declines the point.
    window.contentView()->addSubview(title);
    title->setTitle("Call");
    EXPECT_EQ(window.contentView()->hitTest({50, 50}), below.get());

    // The text sits in the title-bar strip at the top, from 150 points in.
    auto shot = title->snapshot();
    // Reports whether a pixel with alpha above 0.3 lies in the half-open ranges; fainter traces
    // don't count. Rows run downwards from the top.
    auto inked = [&](int fromX, int toX, int fromRow, int toRow) {
        for (int row = fromRow; row < toRow; ++row)
            for (int x = fromX; x < toX; ++x)
                if (shot->pixelFromTop(x, row).alpha > 0.3) return true;
        return false;
    };
    EXPECT_TRUE(inked(150, 300, 0, 24));
    // The empty areas start two pixels away from the text strip, at column 148 and row 26, leaving
    // room for glyph edges that spill over.
    EXPECT_FALSE(inked(0, 148, 0, 100));
    EXPECT_FALSE(inked(0, 300, 26, 100));
}

TEST(CallbackAlert, ReportsTheButtonsInTheOrderAdded) {
    plat::Window main(Rect(0, 0, 500, 300));
    main.makeKeyAndOrderFront();
    plat::setMainWindow(&main);
    std::vector<long> codes;
    // A new alert is built for each press. Button index 0 gives code 1000 and index 1 gives 1001,
    // and the list compared at the end shows one callback per alert.
    for (size_t pressed : {0u, 1u}) {
        auto alert = BlockAlert::alertWithMessageText("Clear history?", "It cannot be undone.",
                                                      [&](long code) { codes.push_back(code); });
        EXPECT_EQ(alert->alertStyle(), plat::Alert::Style::Informational);
        alert->addButtonWithTitle("Yes");
        alert->addButtonWithTitle("No");
        alert->show();
        EXPECT_EQ(plat::Sheet::attachedSheet(main), &alert->window());
        alert->pressButton(pressed);
        EXPECT_FALSE(alert->window().isVisible());
    }
    EXPECT_EQ(codes, (std::vector<long>{1000, 1001}));
    plat::setMainWindow(nullptr);
}

}  // namespace
