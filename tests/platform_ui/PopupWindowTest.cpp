// Borderless pop-up windows over a parent, local event monitors, and the
// notices of the application and of a window losing the keyboard.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ActivationCenter.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

using namespace plat;

namespace {

// Counts the presses that get as far as the view.
class ClickCounter : public View {
public:
    using View::View;
    void mouseDown(const Event&) override { ++downs; }
    int downs = 0;
};

// The target fills the parent's content area, so a press in the parent reaches it unless a monitor
// swallows the event first.
class PopupWindows : public ::testing::Test {
protected:
    void SetUp() override {
        parent = std::make_unique<Window>(Rect(100, 100, 400, 300));
        target = std::make_shared<ClickCounter>(Rect(0, 0, 400, 300));
        parent->contentView()->addSubview(target);
        parent->makeKeyAndOrderFront();
    }
    std::unique_ptr<Window> parent;
    std::shared_ptr<ClickCounter> target;
};

}  // namespace

TEST_F(PopupWindows, AChildShowsWithoutTakingTheKeyboardAndFollowsItsParent) {
    BorderlessWindow child(Rect(150, 120, 120, 80));
    child.setOpaque(false);
    child.setAlphaValue(0.3);
    EXPECT_DOUBLE_EQ(child.alphaValue(), 0.3);
    EXPECT_EQ(child.frame(), Rect(150, 120, 120, 80));
    // The headless platform has no compositor: the clear window must be cut to its shape.
    EXPECT_FALSE(BorderlessWindow::compositorRuns());
    EXPECT_TRUE(child.usesShapeMask());

    child.setParentWindow(parent.get());
    child.orderFront();
    // Lets pending window events arrive before the key state is read; a child that took the
    // keyboard late would show here.
    uitest::pumpFor(0.05);
    EXPECT_TRUE(child.isVisible());
    EXPECT_TRUE(parent->isKeyWindow());
    EXPECT_FALSE(child.isKeyWindow());
    EXPECT_EQ(child.parentWindow(), parent.get());
    EXPECT_EQ(BorderlessWindow::childWindows(*parent), std::vector<BorderlessWindow*>{&child});

    const Rect before = parent->contentRect();
    parent->setFrameOrigin({before.minX() + 30, before.minY() - 20});
    uitest::pumpFor(0.05);
    const Rect after = parent->contentRect();
    // The shift is measured from where the parent really landed, not from the requested move. If
    // it moves by exactly 30 and -20, the child goes from 150, 120 to 180, 100 and keeps its size.
    EXPECT_EQ(child.frame(), Rect(150 + after.minX() - before.minX(), 120 + after.minY() - before.minY(), 120, 80));

    child.setParentWindow(nullptr);
    EXPECT_TRUE(BorderlessWindow::childWindows(*parent).empty());

    BorderlessWindow keyed(Rect(0, 0, 50, 50));
    keyed.setCanBecomeKey(true);
    keyed.orderFront();
    // Once a window may become key, orderFront alone gives it the keyboard, unlike the child
    // above.
    EXPECT_TRUE(keyed.isKeyWindow());
}

TEST_F(PopupWindows, ChildOutlivesItsParent) {
    BorderlessWindow child(Rect(150, 120, 120, 80));
    child.setParentWindow(parent.get());
    // Destroying the parent has to clear the child's pointer to it, or the next line would get a
    // dangling one.
    parent.reset();
    EXPECT_EQ(child.parentWindow(), nullptr);
}

TEST_F(PopupWindows, LocalMonitorsSeeEventsInWindowCoordinatesAndMaySwallowThem) {
    std::vector<Event> seen;
    // The handler's return value decides what happens to the event: returning it passes it on to
    // the view, and nullopt swallows it.
    auto watch = EventMonitor::addLocalMonitor(EventMask::LeftMouseDown | EventMask::RightMouseDown,
                                               [&](const Event& e) -> std::optional<Event> {
                                                   seen.push_back(e);
                                                   return e;
                                               });
    synth::mouseMove(*parent, {40, 50});
    synth::mouseDown(*parent, {40, 50});
    synth::mouseUp(*parent, {40, 50});
    // The move and the release are outside the mask, so the press is the one event recorded.
    ASSERT_EQ(seen.size(), 1u) << "only the masked types, and each event once";
    EXPECT_EQ(seen[0].type, EventType::LeftMouseDown);
    EXPECT_EQ(seen[0].window, parent.get());
    EXPECT_EQ(seen[0].locationInWindow, Point(40, 50));
    EXPECT_EQ(target->downs, 1);
    const Rect frame = parent->contentRect();
    // The global location is the content area's origin plus the point in the window.
    EXPECT_EQ(EventMonitor::mouseLocation(), Point(frame.minX() + 40, frame.minY() + 50));

    auto swallow = EventMonitor::addLocalMonitor(EventMask::LeftMouseDown,
                                                 [](const Event&) -> std::optional<Event> { return std::nullopt; });
    synth::mouseDown(*parent, {10, 10});
    synth::mouseUp(*parent, {10, 10});
    EXPECT_EQ(target->downs, 1) << "a swallowed press never reaches the view";
    EventMonitor::removeMonitor(swallow);

    // A handler that removes itself; the others still run.
    EventMonitor::Token once = 0;
    int onceRuns = 0;
    // The token is known only when addLocalMonitor returns, so the handler captures the variable
    // by reference and reads it when it runs. It must outlive the monitor.
    once = EventMonitor::addLocalMonitor(EventMask::LeftMouseDown, [&](const Event& e) -> std::optional<Event> {
        ++onceRuns;
        EventMonitor::removeMonitor(once);
        return e;
    });
    synth::mouseDown(*parent, {10, 10});
    synth::mouseDown(*parent, {10, 10});
    EXPECT_EQ(onceRuns, 1);
    // One press counted before the swallowing monitor and two after its removal; the swallowed one
    // is missing. The self-removing handler passes its event on, so its own press counts too.
    EXPECT_EQ(target->downs, 3);
    EventMonitor::removeMonitor(watch);

    std::vector<uint16_t> keys;
    auto keyWatch = EventMonitor::addLocalMonitor(EventMask::KeyDown, [&](const Event& e) -> std::optional<Event> {
        keys.push_back(e.keyCode);
        return e;
    });
    synth::keyDown(*parent, KeyCode::Escape);
    EventMonitor::removeMonitor(keyWatch);
    // Sent after the monitor is removed, so keys must still hold a single Escape.
    synth::keyDown(*parent, KeyCode::Escape);
    EXPECT_EQ(keys, std::vector<uint16_t>{KeyCode::Escape});
}

TEST_F(PopupWindows, ResignActiveAndResignKeyNotices) {
    int resigned = 0;
    auto app = ActivationCenter::observeApplicationResignActive([&] { ++resigned; });
    int parentResignedKey = 0;
    auto key = ActivationCenter::observeWindowResignKey(*parent, [&] { ++parentResignedKey; });

    synth::resignApplicationActive();
    EXPECT_EQ(resigned, 1);
    // The application's notice and the window's are separate: deactivating the application here
    // does not report a lost key window.
    EXPECT_EQ(parentResignedKey, 0);

    Window other(Rect(600, 100, 100, 100));
    other.makeKeyAndOrderFront();
    // The change of key window may arrive through the event loop, so up to 2 seconds are pumped.
    // The result is not tested here, because the next line checks the exact count.
    uitest::pumpUntil([&] { return parentResignedKey > 0; }, 2);
    EXPECT_EQ(parentResignedKey, 1);

    ActivationCenter::removeObserver(app);
    ActivationCenter::removeObserver(key);
    // With both observers removed, a second deactivation must leave the count at 1.
    synth::resignApplicationActive();
    EXPECT_EQ(resigned, 1);
}

// A window kept above the others stays shown and keeps that state when a
// borderless window changes its kind; it can be given back.
TEST_F(PopupWindows, AWindowKeptOnTopStaysShownAndKeepsItThroughAChangeOfKind) {
    BorderlessWindow prompt(Rect(200, 200, 250, 150));
    prompt.setCanBecomeKey(true);
    prompt.makeKeyAndOrderFront();
    EXPECT_FALSE(prompt.staysOnTop());
    prompt.setStaysOnTop(true);
    EXPECT_TRUE(prompt.staysOnTop());
    EXPECT_TRUE(prompt.isVisible()) << "new window flags must not leave it hidden";
    // This is the change of kind. The on-top state and the visibility are both checked again,
    // since either could be lost when the window's flags are set anew.
    prompt.setCanBecomeKey(false);
    EXPECT_TRUE(prompt.staysOnTop());
    EXPECT_TRUE(prompt.isVisible());
    prompt.setStaysOnTop(false);
    EXPECT_FALSE(prompt.staysOnTop());
    EXPECT_TRUE(prompt.isVisible());
    prompt.close();
}
