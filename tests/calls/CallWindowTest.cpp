// The call window's place and size on a given screen, with the collapse
// timer run by hand: key, resign key, the collapse after the pointer leaves
// and its cancelling by a return.

#include <gtest/gtest.h>

#include "CallScreenFixture.h"
#include "calls/CallWindow.h"
#include "calls/CollapsedCallStrip.h"
#include "calls/CallViewController.h"
#include "uikit/text/OVTextField.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "testsupport/TestEnvironment.h"

namespace calltest {
namespace {

// Gives the window a clock and a screen that the test controls. A timer the window asks for is
// only put in a list, so no time passes until elapse() is called, and a three-second delay is
// checked without waiting. The screen is a plain field, set before a window opens on it.
class HandRunEnvironment : public lumoro::CallWindowEnvironment {
public:
    struct Once : Pending {
        void invalidate() override { valid = false; }
        double seconds = 0;
        std::function<void()> action;
        bool valid = true;
    };
    // The list and the caller share one object, so an invalidate() by the window is seen by
    // elapse() and pending(). Cancelled and fired timers stay in the list, where their delay can
    // still be read after the window has let go of them.
    std::shared_ptr<Pending> scheduleOnce(double seconds, std::function<void()> action) override {
        auto once = std::make_shared<Once>();
        once->seconds = seconds;
        once->action = std::move(action);
        scheduled.push_back(once);
        return once;
    }
    plat::Rect mainScreenFrame() override { return screen; }
    // Runs every timer that is still valid, as its time passing would.
    void elapse() {
        // The flag is cleared before the action runs, so the timer counts as spent inside its own
        // action, and a second elapse() does not run it again.
        for (auto& once : scheduled)
            if (once->valid) once->valid = false, once->action();
    }
    size_t pending() const {
        size_t n = 0;
        for (auto& once : scheduled) n += once->valid;
        return n;
    }
    // y runs upwards from the bottom edge: a window 140 high whose top is 10 points below this
    // screen's top has y = 1080 - 10 - 140 = 930.
    plat::Rect screen{0, 0, 1920, 1080};
    std::vector<std::shared_ptr<Once>> scheduled;
};

class CallWindowTest : public CallScreenTest {
protected:
    // Makes a window without showing it; the test then picks showAsKey() or presentForCall(). The
    // number set here is what the window shows when no user is given. Keeping the window in the
    // list lets TearDown() close it even if an assertion ends the test early.
    std::shared_ptr<lumoro::CallWindow> openWindow(std::optional<lumoro::CallParty> user = std::nullopt) {
        auto window = lumoro::CallWindow::make(std::move(user), context(), links(), environment);
        window->callViewController()->setMCallType(2);
        window->callViewController()->setMCallPhone("5550100");
        window->callViewController()->setMCallid(-1);
        windows.push_back(window);
        return window;
    }
    // The windows are closed while the fixture's context and links, which they were made with,
    // still exist, so the base TearDown() comes last. A window the test closed itself gets
    // realClose() a second time here. The openWindows() list outlives a test: an entry left in it
    // would push the next test's first window down the stack.
    void TearDown() override {
        for (auto& w : windows) w->realClose();
        windows.clear();
        lumoro::CallWindow::openWindows().clear();
        CallScreenTest::TearDown();
    }
    static plat::Event pointer() { return plat::Event{}; }

    std::shared_ptr<HandRunEnvironment> environment = std::make_shared<HandRunEnvironment>();
    std::vector<std::shared_ptr<lumoro::CallWindow>> windows;
};

// x is half of what the screen's width leaves beside the window, y what its height leaves under
// the 10-point margin and the window. For 600 by 200 on 1366 by 768 that is (1366 - 600) / 2 = 383
// and 768 - 10 - 200 = 558.
TEST_F(CallWindowTest, BecomingKeyExpandsToTheSessionSizeAtTheTopCentre) {
    struct Case {
        lumoro::WindowSize stored;
        plat::Rect screen;
        plat::Rect expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0, 1920, 1080}, {660, 930, 600, 140}},    // unset: 600 by 140, 10 points below the top
        {{600, 450}, {0, 0, 1920, 1080}, {660, 620, 600, 450}},
        {{600, 200}, {0, 0, 1366, 768}, {383, 558, 600, 200}},  // 383 = round(683 - 300)
        {{600, 140}, {0, 0, 1365, 767}, {383, 617, 600, 140}},  // 382.5 rounds away from zero
    };
    for (const auto& c : cases) {
        store->setWindowSize(c.stored);
        environment->screen = c.screen;
        auto window = openWindow();
        window->showAsKey();
        EXPECT_EQ(window->contentRect(), c.expected) << c.stored.height << " on " << c.screen.size.width;
        window->windowDidResignKey();
        plat::Rect strip = window->contentRect();
        // Collapsing keeps x, the width and the top edge. The strip's y is the screen height less
        // 10 for the margin and 22 for the strip, so 1080 - 32 = 1048, whatever the expanded
        // height was.
        EXPECT_EQ(strip, plat::Rect(c.expected.origin.x, c.screen.size.height - 32, 600, 22));
        window->realClose();  // the next case's window takes the top place again
    }
}

// Follows the timer through its states: started by an exit, cancelled by a return, then fired but
// still held until the next return drops it. While the window holds a timer, spent or not, a
// further exit starts none.
TEST_F(CallWindowTest, LeavingCollapsesAfterThreeSecondsUnlessThePointerComesBack) {
    auto window = openWindow();
    window->showAsKey();
    const plat::Rect expanded(660, 930, 600, 140), strip(660, 1048, 600, 22);

    window->mouseExited(pointer());
    window->mouseExited(pointer());  // a second exit starts no second timer
    ASSERT_EQ(environment->pending(), 1u);
    EXPECT_DOUBLE_EQ(environment->scheduled.back()->seconds, 3.0);
    window->mouseEntered(pointer());  // back within the delay
    // A timer left valid would run here and collapse the window, so the unchanged frame shows that
    // the return cancelled it, not that too little time had passed.
    environment->elapse();
    EXPECT_EQ(window->contentRect(), expanded);
    EXPECT_FALSE(window->hasCloseViewTimer());

    window->mouseExited(pointer());
    environment->elapse();
    EXPECT_EQ(window->contentRect(), strip);
    window->mouseExited(pointer());  // the fired timer is still held: none starts
    EXPECT_EQ(environment->pending(), 0u);
    EXPECT_TRUE(window->hasCloseViewTimer());

    window->mouseEntered(pointer());  // expands without taking the keyboard
    EXPECT_EQ(window->contentRect(), expanded);
    window->mouseExited(pointer());
    // The return dropped the fired timer, so this exit can start a new one; had it been kept, the
    // window would stay expanded after the pointer left.
    EXPECT_EQ(environment->pending(), 1u);
}

// Nothing here calls elapse(), so a collapse that went through the three-second timer would not
// come and the wait would fail.
TEST_F(CallWindowTest, AnotherWindowTakingTheKeyboardCollapsesAtOnce) {
    auto window = openWindow();
    window->showAsKey();
    // The key state is awaited while the event loop runs. The window has to be key before the
    // other one opens, or it would have no keyboard to lose.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return window->isKeyWindow(); }));
    plat::Window other(plat::Rect(10, 10, 300, 200));
    other.makeKeyAndOrderFront();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return window->contentRect().size.height == 22; }));
    EXPECT_EQ(window->contentRect(), plat::Rect(660, 1048, 600, 22));
}

// Collapsed, the window draws its own title line over the strip: the other
// party and the call's time (or state); a click on it expands the window as
// key. Expanded, the line is gone.
TEST_F(CallWindowTest, TheCollapsedStripShowsThePartyAndTheTimeAndExpandsOnAClick) {
    struct Case {
        std::optional<lumoro::CallParty> user;
        std::string status;
        std::string expected;
    };
    // The line is the party, two spaces, a middle dot, two spaces and the state. In the last case
    // the line break and the right-to-left override U+202E are dropped from the name, which gives
    // "Bob", and the empty state takes the separator with it.
    const Case cases[] = {
        {lumoro::CallParty{"u7", "Ann Lee", "Ann Lee", false}, "00:42", "Ann Lee  \u00B7  00:42"},
        {std::nullopt, "00:05", "5550100  \u00B7  00:05"},           // no directory user: the number
        {lumoro::CallParty{"u8", "Bo\nb\u202E", "", false}, "", "Bob"},  // one plain line, no state yet
    };
    for (const auto& c : cases) {
        // The windows of earlier cases stay open until TearDown(), so a later one lies lower in
        // the stack; the checks below compare window sizes, not places.
        auto window = openWindow(c.user);
        window->showAsKey();
        EXPECT_FALSE(window->isCollapsed());
        window->callViewController()->setString(c.status);
        window->windowDidResignKey();
        ASSERT_TRUE(window->isCollapsed());
        // Holding the strip keeps it alive after the click has taken it off the window, so its
        // missing superview can be checked at the end.
        const std::shared_ptr<lumoro::CollapsedCallStrip> strip = window->collapsedStrip();
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->text(), c.expected);
        EXPECT_EQ(strip->superview(), window->contentView());
        EXPECT_EQ(strip->frame(), plat::Rect(0, 0, 600, 22));

        window->callViewController()->setString("01:00");  // the clock goes on: the line follows
        EXPECT_TRUE(testsupport::pumpUntil([&] { return strip->text().find("01:00") != std::string::npos; }, 5));

        // The pointer over it expands the window; the strip stays on top, drawing nothing over the
        // party's name, until a click makes it key.
        window->mouseEntered(pointer());
        EXPECT_EQ(window->contentRect().size, plat::Size(600, 140));
        // isCollapsed() does not follow the window's height: it stays true at 140 points and turns
        // false when the click makes the window key.
        ASSERT_TRUE(window->isCollapsed());
        EXPECT_EQ(strip->frame(), plat::Rect(0, 118, 600, 22));
        EXPECT_FALSE(strip->drawsLine()) << "the line covers the expanded window's top";
        // This is the middle of the strip, 600 / 2 across and 118 + 11 up. The click goes in at
        // the window and has to work there although the strip draws nothing.
        plat::synth::mouseDown(*window, {300, 129});
        EXPECT_FALSE(window->isCollapsed());
        EXPECT_EQ(window->contentRect().size, plat::Size(600, 140));
        EXPECT_EQ(strip->superview(), nullptr);
    }
}

// Collapsed, a held call's strip says it is held, not its time.
TEST_F(CallWindowTest, AHeldCallsStripSaysItIsHeld) {
    auto window = openWindow(lumoro::CallParty{"u7", "Ann", "Ann", false});
    window->presentForCall(false);
    // doHoldPhone() toggles: this call holds and the one further down resumes. The hold is set
    // before the collapse, so the strip has to show it from the start.
    window->callViewController()->doHoldPhone();
    window->windowDidResignKey();
    ASSERT_TRUE(window->collapsedStrip());
    EXPECT_EQ(window->collapsedStrip()->text(), "Ann  \u00B7  On hold");
    window->callViewController()->doHoldPhone();
    window->showAsKey();
    window->windowDidResignKey();
    EXPECT_EQ(window->collapsedStrip()->text().find("On hold"), std::string::npos);
}

TEST_F(CallWindowTest, TheOpenersStepsRaiseTheWindowAtItsPlaceInTheStack) {
    auto audio = openWindow(lumoro::CallParty{"u7", "Ann", "Ann", false});
    audio->presentForCall(false);
    EXPECT_EQ(audio->contentRect(), plat::Rect(660, 930, 600, 140)) << "an audio call is not centred over the others";
    EXPECT_EQ(audio->level(), 101);
    EXPECT_EQ(audio->owner(), mainWindow.get()) << "kept in front of the main window";
    EXPECT_TRUE(audio->isVisible());
    ASSERT_TRUE(audio->callViewController()->user());
    EXPECT_EQ(audio->callViewController()->user()->userId, "u7");
    EXPECT_EQ(audio->callViewController()->callWindow().get(), audio.get());
    ASSERT_TRUE(audio->callViewController()->partyTextField());
    EXPECT_EQ(audio->callViewController()->partyTextField()->stringValue(), "Ann") << "the window names its party";

    auto video = openWindow();
    video->presentForCall(true);
    EXPECT_FALSE(video->callViewController()->user());
    EXPECT_EQ(video->callViewController()->partyTextField()->stringValue(), "5550100") << "a number nobody has";
    // The margin, the first window's height and the gap lie above the second window: 10 + 140 puts
    // its top at 930 less the gap.
    const double belowAudio = 10 + audio->contentRect().height() + lumoro::CallWindow::kStackGap;
    EXPECT_EQ(video->contentRect(), plat::Rect(660, 1080 - 140 - belowAudio, 600, 140)) << "below the first window";
}

// One client's call windows lie one below the other from the top, whatever
// each one's height, and close up when one goes; the prompt opens centred,
// or beside them when that would lie over one.
TEST_F(CallWindowTest, CallWindowsStackDownwardsAndThePromptOpensBesideThem) {
    environment->screen = {0, 0, 1280, 800};
    const plat::Rect centred(515, 325, 250, 150);
    // The windows are made but not yet presented, so they do not count as being in the way.
    // Presenting them further down in this order gives their places from the top.
    auto first = openWindow(), second = openWindow(), third = openWindow();
    EXPECT_EQ(lumoro::CallWindow::besideOpenCallWindows(centred, environment->screen), centred)
        << "no call window shows yet";
    for (auto& window : {first, second, third}) window->presentForCall(false);
    const double gap = lumoro::CallWindow::kStackGap;
    // Collapsing the first moves up the two below it, and collapsing the second moves up the third
    // again, so the third ends under two strips while still 140 high.
    first->windowDidResignKey();
    second->windowDidResignKey();
    EXPECT_EQ(first->contentRect(), plat::Rect(340, 800 - 10 - 22, 600, 22));
    EXPECT_EQ(second->contentRect(), plat::Rect(340, 800 - 10 - 22 - gap - 22, 600, 22));
    EXPECT_EQ(third->contentRect(), plat::Rect(340, 800 - 10 - 2 * (22 + gap) - 140, 600, 140));
    // contentRect() leaves out the title bar, which stands 22 points above the content, so the gap
    // has to be at least that wide for neighbours not to overlap.
    const auto areaOf = [](const std::shared_ptr<lumoro::CallWindow>& window) {
        const plat::Rect content = window->contentRect();
        return plat::Rect(content.minX(), content.minY(), content.width(), content.height() + 22);  // with its title bar
    };
    EXPECT_TRUE(areaOf(first).intersection(areaOf(second)).isEmpty());
    EXPECT_TRUE(areaOf(second).intersection(areaOf(third)).isEmpty());

    // The first expands (under the pointer): the others move down with it.
    first->mouseEntered(pointer());
    EXPECT_EQ(second->contentRect().maxY(), 800 - 10 - 140 - gap);
    EXPECT_TRUE(areaOf(first).intersection(areaOf(second)).isEmpty());
    // A participants panel (450 high) reaches over the middle of the screen.
    third->callViewController()->setWindowFrame(plat::Rect(340, third->contentRect().minY() - 310, 600, 450));
    const plat::Rect beside = lumoro::CallWindow::besideOpenCallWindows(centred, environment->screen);
    EXPECT_NE(beside, centred);
    for (auto& window : {first, second, third})
        EXPECT_TRUE(areaOf(window).intersection(beside).isEmpty()) << "the prompt lies over a call window";

    // The third now lies directly under the first, which is still expanded. Its top edge is
    // compared because the panel has changed its height.
    second->realClose();
    EXPECT_EQ(third->contentRect().maxY(), 800 - 10 - 140 - gap) << "the stack closes up";
}

}  // namespace
}  // namespace calltest

#include "calls/ConfirmIncomingCallViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "calls/CallLegEntry.h"
#include "calls/CallScreenNames.h"
#include "foundation/images/BundleImage.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"

namespace calltest {
namespace {

TEST_F(CallWindowTest, ThePromptsButtonsFollowTheOfferAndReturnAnswersFromTheKeyboard) {
    struct Case {
        bool video;
        std::vector<plat::Rect> buttons;  // reject, voice answer (video only), answer
        const char* offer;
    };
    const Case cases[] = {
        {false, {{20, 20, 90, 40}, {140, 20, 90, 40}}, "is inviting you for a voice chat..."},
        {true, {{10, 20, 70, 40}, {90, 20, 70, 40}, {170, 20, 70, 40}}, "is inviting you for a video chat..."},
    };
    lumoro::LocalizedStringTable::install(nullptr);
    for (const auto& c : cases) {
        // The expected text keeps the name's tags as plain characters, drops U+202E and the line
        // break, and is cut to 40 characters: 10 for the tagged "Eve", 29 of the 500 letters and
        // the ellipsis.
        lumoro::CallParty caller{"u9", "<i>Eve</i>\u202e\n" + std::string(500, 'e'), "", false};
        auto prompt = lumoro::ConfirmIncomingCallViewController::make({caller, "7", c.video, false}, context(),
                                                                     links(), environment);
        prompt->show();
        EXPECT_EQ(prompt->level(), 101);
        EXPECT_TRUE(prompt->confirmWindow().staysOnTop()) << "above every call window";
        // The prompt is centred: (1920 - 250) / 2 = 835 and (1080 - 150) / 2 = 465. In the second
        // case the first one's call window is still open, and the centre is expected all the same.
        EXPECT_EQ(prompt->confirmWindow().frame(), plat::Rect(835, 465, 250, 150));
        EXPECT_EQ(prompt->usernameTextField()->stringValue(), "<i>Eve</i>" + std::string(29, 'e') + "\u2026");
        EXPECT_EQ(prompt->statusTextField()->stringValue(), c.offer);
        // Both lines start right of the avatar and keep the panel's 10-point margin on the right.
        for (const auto& line : {prompt->usernameTextField(), prompt->statusTextField()}) {
            EXPECT_EQ(line->frame().origin.x, 65);
            EXPECT_LE(line->frame().maxX(), 250 - 10) << line->stringValue();
            EXPECT_GE(line->font().pointSize(), 11);
        }
        // The voice-answer button is there for a video offer alone, so the null test decides
        // whether two or three frames are compared. Both rows fill the 250 points: 20 + 90 + 30 +
        // 90 + 20, or three buttons of 70 with four spaces of 10.
        std::vector<plat::Rect> frames{prompt->rejectButton()->frame()};
        if (prompt->answervoiceButton()) frames.push_back(prompt->answervoiceButton()->frame());
        frames.push_back(prompt->answerButton()->frame());
        EXPECT_EQ(frames, c.buttons);
        ASSERT_TRUE(prompt->confirmWindow().snapshot()->writePNG(
            screenshotFolder() / (c.video ? "prompt-video.png" : "prompt-voice.png")));

        plat::Event key;
        key.type = plat::EventType::KeyDown;
        key.keyCode = plat::KeyCode::Return;
        prompt->confirmWindow().sendEvent(key);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return prompt->isClosed(); }));
        ASSERT_TRUE(prompt->openedCallWindow());
        // The call id goes in as the text "7" and arrives as a number, the caller's user id serves
        // as the phone, and the incoming-video flag follows the offer.
        auto& screen = *prompt->openedCallWindow()->callViewController();
        EXPECT_EQ(screen.mCallid(), 7);
        EXPECT_EQ(screen.mCallType(), 0);
        EXPECT_EQ(screen.mCallPhone(), "u9");
        EXPECT_EQ(screen.mHasIncomingVideo(), c.video);
        windows.push_back(prompt->openedCallWindow());
    }
}

TEST_F(CallWindowTest, ThePromptShowsTheCallersDirectoryPictureAndTheIconOtherwise) {
    const plat::ImagePtr picture = plat::Image::filled({37, 23}, plat::Color::rgb255(200, 40, 40, 1));
    struct Case {
        const char* what;
        std::optional<lumoro::CallParty> caller;
        plat::ImagePtr fetched;
        plat::Size shown;
    };
    const lumoro::CallParty bob{"7881000002", "Bob Builder", "", false};
    const plat::Size icon = lumoro::imageNamed("Contact_Icon1")->size();
    // The last case has a picture to fetch too, yet expects the icon: the caller's final flag
    // marks a number without a directory entry, and that has to keep the picture out.
    const Case cases[] = {
        {"a directory user with a picture", bob, picture, {37, 23}},
        {"a directory user whose picture fails", bob, nullptr, icon},
        {"a number the directory does not know", lumoro::CallParty{"555", "555", "", true}, picture, icon},
    };
    for (const auto& c : cases) {
        directory->picture = c.fetched;
        auto prompt = lumoro::ConfirmIncomingCallViewController::make({c.caller, "8", false, false}, context(),
                                                                     links(), environment);
        ASSERT_TRUE(prompt->headImageView()) << c.what;
        EXPECT_EQ(prompt->headImageView()->frame(), plat::Rect(10, 75, 50, 50)) << c.what;
        testsupport::pumpUntil([&] { return prompt->headImageView()->image()->size() == c.shown; }, 2);
        EXPECT_EQ(prompt->headImageView()->image()->size(), c.shown) << c.what;
        prompt->doDeclinePhone();
    }
}

// A video call answered while a video call runs joins that call's screen as
// a further leg: the prompt posts it and opens no window of its own.
TEST_F(CallWindowTest, AVideoCallAnsweredDuringAVideoCallJoinsTheRunningCallScreen) {
    auto running = openScreen(lumoro::CallViewController::kOutgoing, "bob", 4, true);
    // The running call has to be a confirmed video call before the prompt is answered; that state
    // is what sends the answer to the running screen.
    postStateChange(lumoro::CALL_STATE_CHANGE, 4, "bob");
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 4, "bob");
    ASSERT_TRUE(store->IsVideoCalling());
    // The optional tells "not posted" from "posted without data"; the assertion further down needs
    // both a post and its data.
    std::optional<lumoro::UserInfoPtr> posted;
    auto token = std::make_shared<int>();
    // The observer writes to a local variable by reference, so it has to be removed by its token
    // before the test ends.
    lumoro::NotificationCenter::defaultCenter().addObserver(
        token, lumoro::ADDMUTILVIDEOCALL, [&posted](const lumoro::NotificationEvent& event) { posted = event.userInfo; });
    const lumoro::CallParty carol{"7881000003", "Carol Cook", "", false};
    auto prompt =
        lumoro::ConfirmIncomingCallViewController::make({carol, "5", true, false}, context(), links(), environment);
    prompt->show();
    prompt->doanswervideo();
    ASSERT_TRUE(posted && *posted);
    EXPECT_EQ((*posted)->size(), 4u);
    const std::pair<const char*, const char*> entries[] = {
        {"callid", "5"}, {"callphone", "7881000003"}, {"isShareView", "0"}, {"isMute", "0"}};
    for (const auto& [key, text] : entries) {
        const plat::Value* value = (*posted)->get<plat::Value>(key);
        ASSERT_TRUE(value) << key;
        EXPECT_EQ(*value, plat::Value(text)) << key;
    }
    ASSERT_TRUE(testsupport::pumpUntil([&] { return prompt->isClosed() && running->callIdArray().size() == 2; }));
    EXPECT_EQ(running->callIdArray()[1], lumoro::CallLegEntry::forCall(5, "7881000003"));
    EXPECT_FALSE(prompt->openedCallWindow());
    lumoro::NotificationCenter::defaultCenter().removeObserver(token.get());
}

TEST_F(CallWindowTest, AnInvitationsFormAcceptsOnAnswerAndDeclinesWithoutSendingOrClosingOnACallsEnd) {
    lumoro::LocalizedStringTable::install(nullptr);
    struct Case {
        bool video;
        const char* offer;
        bool answer;
    };
    const Case cases[] = {{false, "is inviting you for a voice conf...", true},
                          {true, "is inviting you for a video conf...", true},
                          {false, "is inviting you for a voice conf...", false}};
    for (const auto& c : cases) {
        int accepted = 0;
        lumoro::ConfirmIncomingCallViewController::Setup setup;
        setup.user = lumoro::CallParty{"7881000002", "Bob Builder", "", false};
        setup.hasVideo = c.video;
        setup.isConf = true;
        setup.accept = [&accepted] { ++accepted; };
        // Set before the prompt is made, because a voice invitation changes the status to In_Ring
        // and has to put back what it found. A video invitation leaves it at IDLE.
        context().agentStatus->setMCurrentStatus("IDLE");
        auto prompt = lumoro::ConfirmIncomingCallViewController::make(std::move(setup), context(), links(), environment);
        prompt->show();
        EXPECT_EQ(prompt->statusTextField()->stringValue(), c.offer);
        EXPECT_EQ(context().agentStatus->getCurrentStatus(), c.video ? "IDLE" : "In_Ring") << c.offer;
        // Another call ending leaves the invitation waiting.
        lumoro::Notification::performData(lumoro::CALL_STATE_DISCONNECTED);
        // A close that must not happen cannot be waited for, so the loop runs for a fixed time in
        // which the notification can arrive.
        testsupport::pumpFor(0.05);
        EXPECT_FALSE(prompt->isClosed()) << c.offer;
        if (c.answer) c.video ? prompt->doanswervideo() : prompt->doanswer();
        else prompt->doDeclinePhone();
        EXPECT_TRUE(prompt->isClosed());
        EXPECT_EQ(accepted, c.answer ? 1 : 0) << c.offer;
        // No call rang: the status the invitation found is back for the control interface.
        EXPECT_EQ(context().agentStatus->getCurrentStatus(), "IDLE") << c.offer;
        EXPECT_FALSE(prompt->openedCallWindow());
        // A second answer (the control interface's) accepts nothing more.
        prompt->doanswer();
        // The count stays at 1 after an answer and at 0 after a decline: once closed, the prompt
        // accepts nothing.
        EXPECT_EQ(accepted, c.answer ? 1 : 0);
    }
}

}  // namespace
}  // namespace calltest
