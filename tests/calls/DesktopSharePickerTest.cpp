// The desktop-share picker against a real X server (Xvfb): the list of the
// screen and the windows of running processes, the choice from the
// keyboard, the frames sent while the share runs, the share bar and the stop;
// the picker refused while a camera is shared; windows too small to send, a
// window that vanishes while shared, and shares to single members.

#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

#include "CallScreenFixture.h"
#include "calls/CallScreenNames.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Event.h"
#include "platform/ui/TableView.h"
#include "testsupport/Xvfb.h"
#include "uikit/controls/OVButton.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/screens/BlockAlert.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;

namespace {

// Top-level windows made on the X server the way applications make them.
class XWindows {
public:
    explicit XWindows(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    // Closing the connection makes the server destroy the windows made through it, so they last as
    // long as this object. The test of a vanishing window relies on this.
    ~XWindows() { xcb_disconnect(connection_); }
    bool ok() const { return !xcb_connection_has_error(connection_); }

    // pid is what the window claims in _NET_WM_PID, whichever process really made it. The tests
    // pass their own pid, the parent's for another running application, or that of a process that
    // has ended.
    xcb_window_t make(int x, int y, int width, int height, const std::string& owner, uint32_t pid,
                      bool overrideRedirect = false, uint32_t colour = 0x3366CC) {
        const xcb_window_t window = xcb_generate_id(connection_);
        // The values must stand in the order of their mask bits, background pixel before
        // override-redirect, because the server pairs them by that order.
        const uint32_t values[] = {colour, overrideRedirect ? 1u : 0u};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        // WM_CLASS holds two zero-terminated strings, instance and class, both set to the owner
        // here. The zeros are added by explicit length so that size() counts them.
        const std::string wmClass = owner + std::string(1, '\0') + owner + std::string(1, '\0');
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(wmClass.size()), wmClass.data());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        // The icon property is width, height and then one ARGB word per pixel: resize() leaves the
        // two 4s in place and adds 16 opaque pixels behind them.
        std::vector<uint32_t> icon = {4, 4};
        icon.resize(2 + 16, 0xFFE04B4B);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            uint32_t(icon.size()), icon.data());
        // Requests wait in a buffer until the flush, and the server maps the window later still,
        // so the tests poll allViewable() before they rely on it.
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        windows_.push_back(window);
        return window;
    }
    // Marks the window active on the root, as a window manager does (XCB_WINDOW_NONE: none is).
    void setActive(xcb_window_t window) {
        // In the tests that do not call this the root has no such property, and another
        // application's window is sent all the same, as the vanishing Viewer's frames show.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(connection_);
    }
    bool allViewable() {
        for (xcb_window_t window : windows_) {
            auto* reply = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window),
                                                          nullptr);
            // A null reply, as for a destroyed window, counts as not viewable. The reply was
            // allocated with malloc, hence std::free.
            const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(reply);
            if (!viewable) return false;
        }
        return true;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name),
                                            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    std::vector<xcb_window_t> windows_;
};

// The id of a process that has ended.
uint32_t endedProcess() {
    const pid_t child = ::fork();
    // _exit() ends the child at once, without running exit handlers or flushing buffers copied
    // from the test process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // After waitpid() the child is reaped and its number names no process; a child not waited for
    // would stay as a zombie and still hold the number.
    return uint32_t(child);
}

class DesktopSharePickerTest : public CallScreenTest {
protected:
    void SetUp() override {
        if (!testsupport::Xvfb::available()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(xvfb.start(1024, 768)) << xvfb.error();
        // Set before the base SetUp(), so that what is built there can already use this display.
        // On the skip above SetUp() has returned and the test body is not run.
        desktop = plat::DesktopSources::forDisplay(xvfb.display());
        CallScreenTest::SetUp();
    }
    // The key goes in at the window, which passes it to its first responder, so a test sets that
    // with makeFirstResponder() beforehand.
    void key(CallViewController& screen, uint16_t code) {
        plat::Event e;
        e.type = plat::EventType::KeyDown;
        e.keyCode = code;
        screen.callWindow()->sendEvent(e);
    }
    testsupport::Xvfb xvfb;
};

}  // namespace

TEST_F(DesktopSharePickerTest, ListsTheScreenAndRunningWindowsAndSharesTheChosenOne) {
    XWindows x(xvfb.display());
    ASSERT_TRUE(x.ok());
    const uint32_t self = uint32_t(::getpid());
    x.make(10, 10, 300, 200, "Notes", self);
    x.make(40, 40, 200, 100, "Notes", self);
    x.make(60, 60, 100, 100, "Gone", endedProcess());
    x.make(0, 0, 50, 20, "Tooltip", self, true);
    // A new window goes on top, so the last one made leads the windows in the list: Editor, then
    // the second Notes, then the first. Gone lacks a running owner, and Tooltip is
    // override-redirect.
    x.make(400, 300, 320, 240, "Editor", self, false, 0x33AA55);
    ASSERT_TRUE(uitest::pumpUntil([&] { return x.allViewable(); }));

    auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true, {100, 600});
    postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");
    screen->shareDesktopButton()->press();
    ASSERT_TRUE(screen->mIsShareDesktop());
    std::vector<std::string> names;
    for (const auto& row : screen->appArray()) names.push_back(row.appName);
    EXPECT_EQ(names, (std::vector<std::string>{"Dock", "Editor", "Notes", "Notes"}))
        << "the screen first, then the windows front first; ended and override-redirect ones are left out";
    EXPECT_TRUE(screen->appArray()[0].isDesktop());
    ASSERT_TRUE(screen->appArray()[1].appIcon);
    EXPECT_EQ(screen->appArray()[1].appID, int64_t(self));
    // The window grows downwards and keeps its top at 740: 600 + 140 at first, 290 + 450 with the
    // picker, and 540 + 200 with the share bar further down.
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 290, 600, 450));
    uitest::pumpFor(0.05);
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "3-share-picker.png"));

    // Down to the second row, then Return: the Editor window is shared.
    ASSERT_TRUE(screen->callWindow()->makeFirstResponder(screen->tableView().get()));
    key(*screen, plat::KeyCode::DownArrow);
    key(*screen, plat::KeyCode::Return);
    EXPECT_TRUE(screen->mIsSharing());
    EXPECT_FALSE(screen->mIsShareDesktop());
    EXPECT_EQ(engine->count("start-share 5"), 1u);
    EXPECT_EQ(engine->count("pause"), 1u) << "received video pauses while sharing";
    ASSERT_TRUE(screen->stopShareView());
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 540, 600, 200)) << "picker closed, share bar open";
    ASSERT_TRUE(uitest::pumpUntil([&] { return engine->frames >= 3; }, 5));
    EXPECT_EQ(engine->lastFrameWidth, 320u);
    EXPECT_EQ(engine->lastFrameHeight, 240u);
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "3-share-bar.png"));

    // The share button now toggles the bar; the picker stays shut.
    screen->shareDesktopButton()->press();
    EXPECT_FALSE(screen->stopShareView());
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 600, 600, 140));
    screen->shareDesktopButton()->press();
    ASSERT_TRUE(screen->stopShareView());
    // The received video can be resumed while the share goes on; the pause made at the start does
    // not have to last until the stop.
    screen->videoSettingViewClick();
    EXPECT_FALSE(screen->isVideoPause());
    EXPECT_EQ(engine->notes.back(), "resume");

    // Finds the stop button by its place, directly before the video-setting button, which has to
    // be last. With another order the result is null and the assertion below ends the test.
    auto* stop = dynamic_cast<lumoro::OVButton*>(screen->keyboardChain().back() == screen->videoSettingButton().get()
                                                     ? screen->keyboardChain()[screen->keyboardChain().size() - 2]
                                                     : nullptr);
    ASSERT_TRUE(stop) << "the stop button is in the keyboard walk";
    ASSERT_TRUE(screen->callWindow()->makeFirstResponder(stop));
    key(*screen, plat::KeyCode::Space);
    EXPECT_FALSE(screen->mIsSharing());
    EXPECT_EQ(engine->count("stop-share 5"), 1u);
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 600, 600, 140));
    // The count is taken after the stop, and 0.3 seconds cover about three turns of the 0.1-second
    // share timer, so one left running would show.
    const size_t frames = engine->frames;
    uitest::pumpFor(0.3);
    EXPECT_EQ(engine->frames, frames) << "no frames after the stop";

    const auto whole = desktop->capture(desktop->screens().front());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 1024u);
    EXPECT_EQ(whole->height, 768u);
}

TEST_F(DesktopSharePickerTest, APickerIsRefusedWhileACameraIsShared) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true, {100, 600});
    postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");
    screen->setMIsOnvif(true);
    screen->loadShareDesktopView();
    EXPECT_FALSE(screen->mIsShareDesktop());
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 600, 600, 140));
    ASSERT_TRUE(screen->lastAlert());
    EXPECT_EQ(screen->lastAlert()->messageText(), "Alert");
    // The alert is dismissed through its own button, so that it does not stay open past the test.
    screen->lastAlert()->pressButton(0);
}

TEST_F(DesktopSharePickerTest, OneOtherWindowIsSharedAtTheCallRateAndItsSizeAndATinyOneFeedsNothing) {
    XWindows x(xvfb.display());
    ASSERT_TRUE(x.ok());
    x.make(200, 150, 400, 300, "Editor", uint32_t(::getpid()), false, 0x33AA55);
    // A running process whose only window is below 100 by 100 pixels.
    x.make(700, 500, 90, 120, "Clock", uint32_t(::getppid()));
    ASSERT_TRUE(uitest::pumpUntil([&] { return x.allViewable(); }));
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true, {100, 600});
    postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");

    // FAIL() returns from the lambda alone, so the test goes on after it; the assertion that
    // follows a call of share() is what stops the test when nothing is shared.
    auto share = [&](const std::string& owner) {
        screen->shareDesktopButton()->press();
        for (size_t row = 0; row < screen->appArray().size(); ++row)
            if (screen->appArray()[row].appName == owner) return screen->chooseShareRow(row);
        FAIL() << owner << " is not listed";
    };
    // Clock is 90 by 120, so one side below 100 is enough. It is shared first because the check is
    // for no frames at all, which would fail once Editor had sent some.
    share("Clock");
    ASSERT_TRUE(screen->mIsSharing());
    uitest::pumpFor(0.5);
    EXPECT_EQ(engine->frames, 0u) << "a window below 100 by 100 pixels feeds no frames";
    // While a share runs the button toggles the share bar and does not open the picker, so this
    // share has to stop before the next one is chosen.
    screen->stopShareDesktop();

    share("Editor");
    ASSERT_TRUE(screen->callShareTimerRunning());
    EXPECT_DOUBLE_EQ(screen->callShareTimerInterval(), 0.1) << "ten frames a second";
    ASSERT_TRUE(uitest::pumpUntil([&] { return engine->frames >= 5; }, 20));
    EXPECT_EQ(engine->lastFrameWidth, 400u);
    EXPECT_EQ(engine->lastFrameHeight, 300u);
    EXPECT_EQ(engine->framesTo[5], engine->frames) << "every frame goes to the screen's call";
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 540, 600, 200));
    screen->stopShareDesktop();
    EXPECT_FALSE(screen->callShareTimerRunning());
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 600, 600, 140));
    // The stored size is that of the plain call window, 140 high; the share bar's 200 does not
    // stay behind in the store.
    EXPECT_EQ(store->windowSize().width, 600);
    EXPECT_EQ(store->windowSize().height, 140);
    const size_t frames = engine->frames;
    uitest::pumpFor(0.4);
    EXPECT_EQ(engine->frames, frames) << "no frames after the stop";
}

// With a window manager that names the active window, another
// application's shared window goes out only while that application is the
// active one; the whole screen goes out whatever is in front.
TEST_F(DesktopSharePickerTest, ASharedWindowPausesWhileAnotherApplicationIsActive) {
    XWindows x(xvfb.display());
    ASSERT_TRUE(x.ok());
    // Editor carries the parent's pid and so counts as another application, while Clock carries
    // the test's own.
    const xcb_window_t editor = x.make(200, 150, 400, 300, "Editor", uint32_t(::getppid()));
    const xcb_window_t clock = x.make(700, 500, 200, 120, "Clock", uint32_t(::getpid()));
    ASSERT_TRUE(uitest::pumpUntil([&] { return x.allViewable(); }));
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true, {100, 600});
    postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");
    // An owner's window, or the whole screen for "".
    auto share = [&](const std::string& owner) {
        screen->shareDesktopButton()->press();
        for (size_t row = 0; row < screen->appArray().size(); ++row) {
            const auto& entry = screen->appArray()[row];
            if (owner.empty() ? entry.isDesktop() : entry.appName == owner) return screen->chooseShareRow(row);
        }
        FAIL() << owner << " is not listed";
    };
    struct Case {
        const char* shared;
        xcb_window_t active;
        bool sends;
    };
    // The third row is not the same as having no property: the root says that no window is active,
    // and Editor is held back.
    const Case cases[] = {
        {"Editor", editor, true},
        {"Editor", clock, false},
        {"Editor", XCB_WINDOW_NONE, false},
        {"", clock, true},
    };
    for (const Case& c : cases) {
        x.setActive(c.active);
        share(c.shared);
        ASSERT_TRUE(screen->mIsSharing()) << c.shared;
        // The engine's count runs on from case to case, so each is measured from its own start. A
        // sending case waits for three more frames; a paused one runs for 0.5 seconds, about five
        // turns of the timer.
        const size_t before = engine->frames;
        if (c.sends) EXPECT_TRUE(uitest::pumpUntil([&] { return engine->frames >= before + 3; }, 20)) << c.shared;
        else {
            uitest::pumpFor(0.5);
            EXPECT_EQ(engine->frames, before) << c.shared << " goes out while another application is active";
        }
        screen->stopShareDesktop();
    }
}

TEST_F(DesktopSharePickerTest, AWindowThatVanishesWhileSharedEndsTheShare) {
    // Held by pointer so that the connection can be closed in the middle of the test. The window's
    // pid is the parent's, which keeps running, so it is the lost window and not an ended process
    // that stops the share.
    auto x = std::make_unique<XWindows>(xvfb.display());
    x->make(100, 100, 300, 200, "Viewer", uint32_t(::getppid()));
    ASSERT_TRUE(uitest::pumpUntil([&] { return x->allViewable(); }));
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true, {100, 600});
    postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");
    screen->shareDesktopButton()->press();
    // The two rows are the screen and Viewer, which makes row 1 the window.
    ASSERT_EQ(screen->appArray().size(), 2u);
    screen->chooseShareRow(1);
    ASSERT_TRUE(uitest::pumpUntil([&] { return engine->frames >= 1; }, 20));
    x.reset();  // the client goes, and its window with it
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screen->mIsSharing(); }, 20));
    EXPECT_EQ(engine->count("stop-share 5"), 1u);
    EXPECT_FALSE(screen->callShareTimerRunning());
    EXPECT_FALSE(screen->stopShareView());
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 600, 600, 140));
}

TEST_F(DesktopSharePickerTest, MemberSharesRunOneTimerEachAndLeaveNoneRunning) {
    XWindows x(xvfb.display());
    ASSERT_TRUE(x.ok());
    x.make(50, 60, 240, 160, "Front", uint32_t(::getpid()));
    ASSERT_TRUE(uitest::pumpUntil([&] { return x.allViewable(); }));
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true, {100, 600});
    postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");
    // The posted leg becomes entry 1 with call id 6, after the screen's own call 5 at entry 0. The
    // share calls below take these positions, while the timers and the engine's counts go by call
    // id.
    lumoro::NotificationCenter::defaultCenter().post(lumoro::ADDMUTILVIDEOCALL, {},
                                                     lumoro::CallLegEntry::forCall(6, "carol").toUserInfo());
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->callIdArray().size() == 2; }));

    // The call toggles the share of one entry, so the same two calls further down stop both. No
    // picker is used: the 240 by 160 frames show that the window Front was taken.
    screen->doUserDetailShareDesktop(0);
    screen->doUserDetailShareDesktop(1);
    EXPECT_EQ(screen->memberShareTimers(), (std::vector<int32_t>{5, 6})) << "a second share keeps the first's timer";
    EXPECT_EQ(screen->callIdArray()[0].isShareView, "1");
    EXPECT_DOUBLE_EQ(screen->memberShareTimerInterval(6), 0.25) << "four frames a second";
    ASSERT_TRUE(uitest::pumpUntil([&] { return engine->framesTo[5] >= 2 && engine->framesTo[6] >= 2; }, 20));
    EXPECT_EQ(engine->lastFrameWidth, 240u);
    EXPECT_EQ(engine->lastFrameHeight, 160u);
    EXPECT_EQ(engine->count("start-share 5") + engine->count("start-share 6"), 2u);

    screen->doUserDetailShareDesktop(0);
    screen->doUserDetailShareDesktop(1);
    EXPECT_TRUE(screen->memberShareTimers().empty());
    EXPECT_EQ(engine->count("stop-share 5") + engine->count("stop-share 6"), 2u);
    size_t frames = engine->frames;
    // 0.6 seconds cover two turns of the 0.25-second member timers, so a timer left running would
    // add frames.
    uitest::pumpFor(0.6);
    EXPECT_EQ(engine->frames, frames) << "no frames once both shares are off";

    // Shares still on when the screen goes stop with it.
    screen->doUserDetailShareDesktop(0);
    screen->doUserDetailShareDesktop(1);
    ASSERT_EQ(screen->memberShareTimers().size(), 2u);
    screen->doExitCall();
    EXPECT_TRUE(screen->memberShareTimers().empty());
    // The count is taken anew after the exit, because the two restarted shares may have sent
    // frames before it.
    frames = engine->frames;
    uitest::pumpFor(0.6);
    EXPECT_EQ(engine->frames, frames) << "no frames after the screen went";
}
