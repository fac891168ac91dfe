// Application-modal sessions, sheets and the drawn alert.

#include <gtest/gtest.h>

#include "platform/core/MainQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

using plat::Alert;
using plat::ModalSession;
using plat::Rect;
using plat::Sheet;
using plat::Window;

namespace {

void clickCentre(plat::View& view) {
    Rect b = view.bounds();
    plat::Point centre = view.convertPointToWindow({b.minX() + b.width() / 2, b.minY() + b.height() / 2});
    plat::synth::mouseDown(*view.window(), centre);
    plat::synth::mouseUp(*view.window(), centre);
}

TEST(ModalSession, NestedSessionsEndInnermostFirst) {
    Window outer(Rect(0, 0, 200, 100)), inner(Rect(0, 0, 100, 50));
    std::vector<int> order;
    ModalSession::whenNextSessionStarts([&](Window& w) {
        EXPECT_EQ(&w, &outer);
        EXPECT_TRUE(ModalSession::blocksOtherWindows(outer));
        ModalSession::whenNextSessionStarts([&](Window& w2) {
            EXPECT_EQ(&w2, &inner);
            EXPECT_EQ(ModalSession::depth(), 2);
            ModalSession::stopModalWithCode(2);
        });
        long innerCode = ModalSession::runModalForWindow(inner);
        order.push_back(int(innerCode));
        ModalSession::stopModalWithCode(1);
    });
    long outerCode = ModalSession::runModalForWindow(outer);
    order.push_back(int(outerCode));
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_FALSE(ModalSession::isRunning());
    // Once ordered out after its session, the window is an ordinary one again.
    outer.orderOut();
    outer.makeKeyAndOrderFront();
    EXPECT_FALSE(ModalSession::blocksOtherWindows(outer));
    ModalSession::stopModal();  // none runs: nothing happens
}

// A window opened during the session (a call's video) must not cover the
// one window that takes clicks: the session's window stands above ordinary
// ones while it runs, and is ordinary again once ordered out.
TEST(ModalSession, TheSessionsWindowStaysAboveOrdinaryWindowsWhileItRuns) {
    Window alert(Rect(0, 0, 200, 100)), pinned(Rect(0, 0, 100, 50));
    pinned.setStaysOnTop(true);
    bool aboveDuring = false;
    ModalSession::whenNextSessionStarts([&](Window& w) {
        aboveDuring = w.staysOnTop();
        ModalSession::stopModalWithCode(1);
    });
    ModalSession::runModalForWindow(alert);
    EXPECT_TRUE(aboveDuring);
    alert.orderOut();
    EXPECT_FALSE(alert.staysOnTop());
    // A window that stood above before its session keeps doing so.
    ModalSession::whenNextSessionStarts([](Window&) { ModalSession::stopModalWithCode(1); });
    ModalSession::runModalForWindow(pinned);
    pinned.orderOut();
    EXPECT_TRUE(pinned.staysOnTop());
}

TEST(ModalSession, ClosingTheWindowAborts) {
    Window window(Rect(0, 0, 200, 100));
    ModalSession::whenNextSessionStarts([](Window& w) { w.close(); });
    EXPECT_EQ(ModalSession::runModalForWindow(window), ModalSession::kModalAbort);
}

TEST(Alert, RunModalReturnsThePressedButtonsCode) {
    Alert alert;
    alert.setMessageText("Delete the conference?");
    alert.setInformativeText("Every participant will be removed from it, and the history goes too.");
    alert.addButtonWithTitle("Delete");
    alert.addButtonWithTitle("Cancel");
    bool pressed = false;
    ModalSession::whenNextSessionStarts([&](Window& w) {
        EXPECT_EQ(&w, &alert.window());
        EXPECT_TRUE(alert.isShowing());
        pressed = true;
        clickCentre(*alert.buttonView(1));
    });
    EXPECT_EQ(alert.runModal(), Alert::kFirstButtonReturn + 1);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(alert.window().isVisible());
    EXPECT_FALSE(alert.isShowing());
    // The default button is the rightmost.
    EXPECT_GT(alert.buttonView(0)->frame().minX(), alert.buttonView(1)->frame().minX());
}

// A window that returns at once: work queued before and after it, and timers,
// run while it is up; its end comes to the handler, also when it is closed.
TEST(Alert, ShowModalReturnsAtOnceAndTheMainQueueRunsWhileItIsUp) {
    Alert alert;
    alert.setMessageText("Messages cannot be saved");
    alert.addButtonWithTitle("OK");
    alert.addButtonWithTitle("Details");
    bool queuedBefore = false, queuedAfter = false, timerRan = false;
    plat::dispatchMain([&] { queuedBefore = true; });
    std::vector<long> codes;
    alert.showModal([&](long code) { codes.push_back(code); });
    EXPECT_TRUE(alert.isShowing());
    EXPECT_TRUE(ModalSession::blocksOtherWindows(alert.window()));
    EXPECT_EQ(ModalSession::modalWindow(), &alert.window());
    plat::dispatchMain([&] { queuedAfter = true; });
    plat::dispatchMainAfter(0.05, [&] { timerRan = true; });
    ASSERT_TRUE(uitest::pumpUntil([&] { return queuedBefore && queuedAfter && timerRan; }, 10));
    EXPECT_TRUE(alert.isShowing()) << "still up, untouched";
    EXPECT_TRUE(codes.empty());

    clickCentre(*alert.buttonView(1));
    EXPECT_EQ(codes, std::vector<long>{Alert::kFirstButtonReturn + 1});
    EXPECT_FALSE(alert.isShowing());
    EXPECT_FALSE(alert.window().isVisible());
    EXPECT_FALSE(ModalSession::isRunning());

    // Closed by its window: aborted, once.
    alert.showModal([&](long code) { codes.push_back(code); });
    alert.window().close();
    EXPECT_EQ(codes, (std::vector<long>{Alert::kFirstButtonReturn + 1, ModalSession::kModalAbort}));
    EXPECT_FALSE(ModalSession::isRunning());
}

// A modal alert comes up in the middle of the screen, not at its corner.
TEST(Alert, AModalAlertIsCentredOnTheScreen) {
    Alert alert;
    alert.setMessageText("Cache cleared");
    alert.showModal(nullptr);
    const plat::Rect screen = plat::BorderlessWindow::visibleScreenFrame(nullptr);
    const plat::Rect shown = alert.window().contentRect();
    // Centred with its frame: the content sits off the middle by the frame's borders and title bar at most.
    EXPECT_NEAR(shown.midX(), screen.midX(), 30.0);
    EXPECT_NEAR(shown.midY(), screen.midY(), 30.0);
    EXPECT_GT(shown.minY(), screen.minY() + 100) << "not at the screen's bottom";
    alert.window().close();
}

TEST(Alert, WithoutButtonsShowsOkAndReturnPressesTheDefault) {
    Alert alert;
    alert.setMessageText("Saved");
    ModalSession::whenNextSessionStarts([](Window& w) { plat::synth::keyDown(w, plat::KeyCode::Return); });
    EXPECT_EQ(alert.runModal(), Alert::kFirstButtonReturn);
    EXPECT_EQ(alert.buttonTitles(), std::vector<std::string>{"OK"});
}

TEST(Sheet, OnePerParentAndTheHandlerGetsTheCode) {
    Window parent(Rect(100, 100, 500, 300));
    parent.makeKeyAndOrderFront();
    Alert first, second;
    first.addButtonWithTitle("OK");
    std::vector<long> codes;
    first.beginSheetModalForWindow(parent, [&](long code) { codes.push_back(code); });
    EXPECT_EQ(Sheet::attachedSheet(parent), &first.window());
    // The sheet hangs from the parent's top edge, centred.
    Rect p = parent.contentRect(), s = first.window().contentRect();
    EXPECT_DOUBLE_EQ(s.maxY(), p.maxY());
    EXPECT_NEAR(s.minX() + s.width() / 2, p.minX() + p.width() / 2, 1);

    second.beginSheetModalForWindow(parent, [&](long code) { codes.push_back(-code); });
    EXPECT_FALSE(second.isShowing());
    clickCentre(*first.buttonView(0));
    EXPECT_EQ(codes, std::vector<long>{Alert::kFirstButtonReturn});
    EXPECT_EQ(Sheet::attachedSheet(parent), nullptr);
    EXPECT_FALSE(first.window().isVisible());
}

TEST(Sheet, ASheetCarriesOneOfItsOwnThatEndsWithIt) {
    Window parent(Rect(100, 100, 500, 300));
    parent.makeKeyAndOrderFront();
    Window list(Rect(0, 0, 300, 200), plat::WindowStyle::Titled);
    std::vector<long> codes;
    ASSERT_TRUE(Sheet::begin(parent, list, [&](long code) { codes.push_back(code); }));
    Alert over;
    over.addButtonWithTitle("OK");
    over.beginSheetModalForWindow(list, [&](long code) { codes.push_back(-code); });
    ASSERT_TRUE(over.isShowing()) << "an alert over a sheet";
    EXPECT_EQ(Sheet::attachedSheet(list), &over.window());
    Sheet::end(list, 7);
    EXPECT_EQ(codes, (std::vector<long>{-plat::ModalSession::kModalAbort, 7})) << "the carried sheet ends first";
    EXPECT_FALSE(over.isShowing());
    EXPECT_EQ(Sheet::attachedSheet(parent), nullptr);
}

}  // namespace
