// Input through the toolkit: mouse routing, the responder chain, tracking
// areas, key codes, modifier bits and live resizes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/ui/WheelDistance.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

using namespace plat;

namespace {

// Writes each event it gets to a log shared between views, so a test can check both who got an
// event and in which order.
class Recorder : public View {
public:
    Recorder(Rect frame, std::vector<std::string>* log, std::string name, bool handles)
        : View(frame), log_(log), name_(std::move(name)), handles_(handles) {}
    void mouseDown(const Event& e) override {
        // The cast drops the fraction, as to_string() of a double would add six decimals. The
        // position is in window coordinates, so views at different origins log the same numbers
        // for one click.
        log_->push_back(name_ + ":down@" + std::to_string(int(e.locationInWindow.x)) + "," +
                        std::to_string(int(e.locationInWindow.y)));
        // The base class hands the event on to the superview. Logging comes first, so the log
        // reads from the inner view outwards.
        if (!handles_) View::mouseDown(e);
    }
    void mouseEntered(const Event&) override { log_->push_back(name_ + ":entered"); }
    void mouseExited(const Event&) override { log_->push_back(name_ + ":exited"); }
    // Logs the key code and the modifier bits, as in "v:key125/0", and keeps the event from going
    // further up the chain.
    void keyDown(const Event& e) override {
        log_->push_back(name_ + ":key" + std::to_string(e.keyCode) + "/" + std::to_string(e.modifierFlags));
    }
    bool acceptsFirstResponder() const override { return true; }

private:
    // Not owned: the tests declare the log before the window and views, so it outlives them.
    std::vector<std::string>* log_;
    std::string name_;
    bool handles_;
};

}  // namespace

TEST(Events, MouseDownGoesToTheDeepestViewAndUpTheChain) {
    std::vector<std::string> log;
    Window window(Rect(0, 0, 200, 100));
    auto outer = std::make_shared<Recorder>(Rect(0, 0, 200, 100), &log, "outer", true);
    auto inner = std::make_shared<Recorder>(Rect(20, 10, 50, 30), &log, "inner", false);
    window.setContentView(outer);
    outer->addSubview(inner);
    window.makeKeyAndOrderFront();
    synth::mouseDown(window, {30, 20});
    synth::mouseUp(window, {30, 20});
    // The inner view passes the event on; its superview takes it. Window
    // coordinates have y up from the bottom-left.
    EXPECT_EQ(log, (std::vector<std::string>{"inner:down@30,20", "outer:down@30,20"}));
}

TEST(Events, TrackingAreasReportEntryAndExitInTheKeyWindow) {
    std::vector<std::string> log;
    Window window(Rect(0, 0, 200, 100));
    auto view = std::make_shared<Recorder>(Rect(100, 0, 50, 50), &log, "v", true);
    view->addTrackingArea(std::make_shared<TrackingArea>(
        view->bounds(), TrackingOption::MouseEnteredAndExited | TrackingOption::MouseMoved | TrackingOption::ActiveInKeyWindow,
        view.get()));
    window.contentView()->addSubview(view);
    // The point lies inside the area, which spans x 100 to 150 and y 0 to 50, so it is
    // ActiveInKeyWindow that holds the entry back.
    synth::mouseMove(window, {120, 20});  // not the key window yet
    EXPECT_TRUE(log.empty());
    window.makeKeyAndOrderFront();
    synth::mouseMove(window, {121, 20});
    // Still inside, so no second entry is reported. Of the moves that follow, {20, 20} leaves,
    // {130, 30} enters again, and mouseLeave() must report the exit although no further point is
    // given.
    synth::mouseMove(window, {122, 21});
    synth::mouseMove(window, {20, 20});
    synth::mouseMove(window, {130, 30});
    synth::mouseLeave(window);
    EXPECT_EQ(log, (std::vector<std::string>{"v:entered", "v:exited", "v:entered", "v:exited"}));
}

TEST(Events, CtrlSetsTheCommandBitAndSuperTheControlBit) {
    std::vector<std::string> log;
    Window window(Rect(0, 0, 100, 100));
    auto view = std::make_shared<Recorder>(Rect(0, 0, 100, 100), &log, "v", true);
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(window.makeFirstResponder(view.get()));
    synth::keyDown(window, KeyCode::A, ModifierFlag::Command);
    synth::keyDown(window, KeyCode::Return, ModifierFlag::Control | ModifierFlag::Shift);
    synth::keyDown(window, KeyCode::DownArrow);
    synth::keyDown(window, KeyCode::Escape);
    // A has key code 0, so a zero code is a real key and not a missing one. Modifiers are bits:
    // Control and Shift held together arrive as one combined number.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "v:key0/" + std::to_string(ModifierFlag::Command),
                       "v:key36/" + std::to_string(ModifierFlag::Control | ModifierFlag::Shift),
                       "v:key125/0",
                       "v:key53/0",
                   }));
}

TEST(Events, RemovingTheFirstResponderHandsKeysBackToTheWindow) {
    std::vector<std::string> log;
    Window window(Rect(0, 0, 100, 100));
    auto view = std::make_shared<Recorder>(Rect(0, 0, 100, 100), &log, "v", true);
    window.contentView()->addSubview(view);
    ASSERT_TRUE(window.makeFirstResponder(view.get()));
    // The test still holds the view after this, so the empty log below shows that keys are no
    // longer sent to it, not that it has been destroyed.
    view->removeFromSuperview();
    EXPECT_EQ(window.firstResponder(), nullptr);
    synth::keyDown(window, KeyCode::A);
    EXPECT_TRUE(log.empty());
}

namespace {

// Logs its own width at the moment of each call, which shows whether the notice came before or
// after the new size was applied.
class ResizeWatcher : public View {
public:
    using View::View;
    void viewWillStartLiveResize() override { log.push_back("start " + std::to_string(int(frame().size.width))); }
    void viewDidEndLiveResize() override { log.push_back("end " + std::to_string(int(frame().size.width))); }
    std::vector<std::string> log;
};

}  // namespace

// A wheel notch scrolls the platform's lines per notch, a touchpad its own pixels.
TEST(Events, AWheelNotchScrollsThreeLinesAndATouchpadItsPixels) {
    struct Case {
        const char* name;
        Point pixels, angle;
        int lines;
        Point expected;
    };
    const Case cases[] = {
        {"one notch down", {0, 0}, {0, -120}, 3, {0, -3 * kWheelLine}},
        {"two notches up, five lines", {0, 0}, {0, 240}, 5, {0, 10 * kWheelLine}},
        {"half a notch of a fine wheel", {0, 0}, {60, 0}, 3, {1.5 * kWheelLine, 0}},
        {"touchpad pixels win", {0, 7}, {0, 120}, 3, {0, 7}},
        {"no lines set: one", {0, 0}, {0, 120}, 0, {0, kWheelLine}},
    };
    // An angle of 120 is one notch. Half a notch at three lines gives 60 / 120 * 3 = 1.5 lines,
    // and 240 at five lines gives 10. The sign is kept, any pixel distance replaces the angle, and
    // a line setting of 0 counts as 1.
    for (const Case& c : cases) EXPECT_EQ(wheelDistance(c.pixels, c.angle, c.lines), c.expected) << c.name;
}

TEST(LiveResize, UserDragStartsOnceWithTheOldSizeAndEndsWhenItSettles) {
    Window window(Rect(0, 0, 400, 300));
    auto watcher = std::make_shared<ResizeWatcher>(Rect(0, 0, 400, 300));
    // Makes the watcher grow with the window; with a fixed size it would log 400 throughout and
    // prove nothing about the order.
    watcher->setAutoresizingMask(Autoresizing::WidthSizable | Autoresizing::HeightSizable);
    window.contentView()->addSubview(watcher);
    window.makeKeyAndOrderFront();

    window.setContentSize({420, 300});  // our own code: no live resize
    EXPECT_TRUE(watcher->log.empty());

    synth::userResize(window, {500, 300});
    // Part of the same drag, so it must not log a second start.
    synth::userResize(window, {600, 320});
    EXPECT_TRUE(watcher->inLiveResize());
    // The start is logged with 420, the width set by code above, so the view is told before the
    // drag's first size of 500 reaches it.
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"start 420"}));
    // The end is not sent by userResize() itself; it comes while events are pumped, once the size
    // has settled, and then sees the last width, 600.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !window.inLiveResize(); }));
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"start 420", "end 600"}));
}
