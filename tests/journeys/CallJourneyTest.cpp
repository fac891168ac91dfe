// Calls as a new user meets them, on the demo's organisation under the
// window manager: a voice call from a conversation rings at the prompt
// above every other window and shows hold on both sides; a click on the
// main window leaves the call's windows above it; the dial pad
// tells the user about a number nobody has and about typed letters, and
// its keys reach the far end as DTMF; signing in after a refused guest
// join; the camera previewed after calls and the dial pad, and closed by
// the window manager.

#include <algorithm>
#include <future>

#include <gtest/gtest.h>

#include "CameraPreviewSteps.h"
#include "JourneyFixture.h"
#include "testsupport/RtspSource.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The login window's panel: the mode button ("meeting" and "back") and the
// join button, from the panel's top left.
constexpr std::pair<int, int> kLoginModeButton{415, 185}, kLoginJoinButton{250, 255};
// The call window at its expanded size; the dial pad's key 5, from its top left.
constexpr int kCallWindowWidth = 600;
constexpr std::pair<int, int> kDialpadKeyFive{161, 174};
// The prompt's green answer button of a voice call, and the video answer of
// a video call's (its third button), from its top left.
constexpr int kPromptAnswerX = 185, kPromptAnswerY = 110;
constexpr int kPromptVideoAnswerX = 205;

class CallJourneyTest : public WithCameraPreview<JourneyTest> {
protected:
    // The id of a shown window of that size on the journey's screen, empty when none.
    std::string idOfWindowOfSize(int width, int height = -1) const {
        for (const std::string& id : shownWindowIds(x, "--class '.'")) {
            const auto g = testsupport::windowGeometryOf(x.display(), id);
            if (g && (*g)[2] == width && (height < 0 || (*g)[3] == height)) return id;
        }
        return {};
    }
    size_t count(const AppRun& app, const std::string& fragment) const { return occurrences(app.log(), fragment); }
    // Alice calls bob from his conversation's action menu (`downs` presses:
    // 1 "Voice Call", 2 "Video Call"); the ids of bob's prompt and of her call window.
    void aliceCallsBob(AppRun& alice, int downs, std::string& prompt, std::string& callWindow) {
        std::array<int, 4> window{};
        ASSERT_NO_FATAL_FAILURE(openBobsConversation(org.chat(), alice, window));
        const size_t menus = count(alice, "the conversation's action menu is open");
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(window, window[2] - kActionButtonFromTopRight.first, kActionButtonFromTopRight.second);
            return waitFor([&] { return count(alice, "the conversation's action menu is open") > menus; }, 2);
        }, 20)) << alice.log();
        for (int i = 0; i < downs; ++i) xdotool("key Down");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] {
            prompt = idOfWindowOfSize(kPromptWidth, kPromptHeight);
            callWindow = idOfWindowOfSize(kCallWindowWidth);
            return !prompt.empty() && !callWindow.empty();
        }, 30)) << alice.log();
    }
    // Bob answers the prompt with the button at `answerX`; true once alice's call is confirmed.
    bool bobAnswers(const AppRun& alice, const std::string& prompt, int answerX) const {
        const auto at = testsupport::windowGeometryOf(x.display(), prompt);
        if (!at) return false;
        clickAt((*at)[0] + answerX, (*at)[1] + kPromptAnswerY);
        return waitFor([&] { return count(alice, "Connection confirmed with remote number" + kBob.phone) > 0; }, 20);
    }
    // The run's own main window brought to the front; its geometry. A busy window manager may
    // not list it at once, and a window that changes between the search and the look-up gives
    // no geometry: search again.
    std::optional<std::array<int, 4>> raiseMainWindowOf(const AppRun& app) const {
        std::optional<std::array<int, 4>> found;
        waitFor([&] {
            const auto ids = shownWindowIds(x, "--all --pid " + std::to_string(app.pid()) + " --name '^Lumoro Phone$'");
            if (ids.empty()) return false;
            raiseWindow(ids.front());
            return (found = testsupport::windowGeometryOf(x.display(), ids.front())).has_value();
        }, 15);
        return found;
    }
    // The calls tab of `app`'s main window: its newest row, the call with
    // `party`, is labelled a video call, in the row's second line.
    void callsTabShowsTheVideoCall(AppRun& app, const Colleague& party, const std::string& shot) {
        const auto window = raiseMainWindowOf(app);
        ASSERT_TRUE(window) << app.log();
        const std::string row = "call history row of " + party.phone + ": [Video Call]";
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(*window, kCallsTabX, (*window)[3] - kTabStripFromBottom);
            return app.waitForLog(row, 2);
        }, 20)) << app.log();
        // The newest row's label line (rows 66 high from 110 below the window's top; the label 36 below a row's top).
        EXPECT_TRUE(waitFor([&] {
            const auto pixels = shoot(shot);
            return pixels && pixels->inkPixels(ScreenRect{(*window)[0] + 66, (*window)[1] + 110 + 36, 150, 18}, 2) > 20;
        }, 15)) << app.log();
    }
    // Alice's and bob's clients on the journey's screen.
    struct TwoClients {
        std::unique_ptr<Home> bobHome, aliceHome, carolHome;
        std::optional<AppRun> bob, alice, carol;
    };
    // Bob starts and signs in, then alice (one login window at a time takes the typing).
    void signInBobThenAlice(TwoClients& both) {
        both.bobHome = homeFor();
        both.bob.emplace(LUMORO_APP_PATH, std::vector<std::string>{}, *both.bobHome, x.display());
        ASSERT_NO_FATAL_FAILURE(signIn(*both.bob, kBob));
        both.aliceHome = homeFor();
        both.alice.emplace(LUMORO_APP_PATH, std::vector<std::string>{}, *both.aliceHome, x.display());
        ASSERT_NO_FATAL_FAILURE(signIn(*both.alice, kAlice));
    }
    // Both sign in, then alice calls bob (`downs` as for aliceCallsBob).
    void aliceRingsBob(TwoClients& both, int downs, std::string& prompt, std::string& callWindow);
    // The same, and bob answers with the prompt's button at `answerX`.
    void aliceCallsBobWhoAnswers(TwoClients& both, int downs, int answerX) {
        std::string prompt, callWindow;
        ASSERT_NO_FATAL_FAILURE(aliceRingsBob(both, downs, prompt, callWindow));
        ASSERT_TRUE(bobAnswers(*both.alice, prompt, answerX)) << both.alice->log() << both.bob->log();
    }
    // The run's main window: the largest of its shown windows of the application's title.
    std::string mainWindowIdOf(const AppRun& app) const {
        std::string largest;
        int largestArea = 0;
        for (const std::string& id : shownWindowIds(x, "--all --pid " + std::to_string(app.pid()) + " --name '^Lumoro Phone$'")) {
            const auto g = testsupport::windowGeometryOf(x.display(), id);
            if (!g || (*g)[2] * (*g)[3] <= largestArea) continue;
            largestArea = (*g)[2] * (*g)[3];
            largest = id;
        }
        return largest;
    }
    // During a video call without pictures, each program's video window is
    // made (its receiving line's port opened it) and stays unmapped: nobody
    // sees a window with no picture in it.
    void theVideoWindowsAreMadeAndNotShown(size_t programs) const {
        // The root's children, mapped or not (xdotool's search leaves unmapped ones out here).
        const auto madeWindows = [&] {
            return testsupport::occurrences(testsupport::runCommand(x.env() + "xwininfo -root -children 2>&1").output,
                                            "\"Lumoro video\"");
        };
        EXPECT_TRUE(waitFor([&] { return madeWindows() >= programs; }, 20)) << madeWindows() << " video windows made";
        EXPECT_TRUE(shownWindowIds(x, "--name '^Lumoro video$'").empty()) << "a video window without a picture shows";
    }
    // The program's mapped top-level windows are its main window and its
    // call window, nothing 10 by 10 beside them.
    void onlyTheMainAndCallWindowsShow(const AppRun& app) const {
        std::vector<std::string> shown;
        int callWindows = 0;
        for (const std::string& id : shownWindowIds(x, "--all --pid " + std::to_string(app.pid()) + " --class '.'")) {
            const auto g = testsupport::windowGeometryOf(x.display(), id);
            if (!g) continue;
            const std::string name = testsupport::runCommand(x.env() + "xdotool getwindowname " + id + " 2>/dev/null").output;
            shown.push_back(name.substr(0, name.find('\n')) + " " + std::to_string((*g)[2]) + "x" + std::to_string((*g)[3]));
            if ((*g)[2] == kCallWindowWidth) ++callWindows;
        }
        EXPECT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
        EXPECT_EQ(callWindows, 1) << testing::PrintToString(shown);
    }
    // The run's call window (expanded or collapsed, it is 600 wide).
    std::string callWindowIdOf(const AppRun& app) const {
        for (const std::string& id : shownWindowIds(x, "--all --pid " + std::to_string(app.pid()) + " --class '.'"))
            if (const auto g = testsupport::windowGeometryOf(x.display(), id); g && (*g)[2] == kCallWindowWidth) return id;
        return {};
    }
    // Brings the run's main window to the front and clicks an empty part of
    // its list column, as a user goes back to it; true once it has the keyboard.
    bool clickTheMainWindow(const std::string& id) const {
        raiseWindow(id);
        const auto window = testsupport::windowGeometryOf(x.display(), id);
        if (!window) return false;
        clickInWindow(*window, kEmptyListPart, (*window)[3] - kTabStripFromBottom - kEmptyListPart);
        return waitFor([&] { return testsupport::focusedGeometryOn(x.display()) == window; }, 10);
    }
    // Below the lists' few rows, right of the left edge.
    static constexpr int kEmptyListPart = 120;

    // The run's call windows (600 wide, expanded or collapsed), id and geometry.
    std::vector<std::pair<std::string, std::array<int, 4>>> callWindowsOf(const AppRun& app) const {
        std::vector<std::pair<std::string, std::array<int, 4>>> found;
        for (const std::string& id : shownWindowIds(x, "--all --pid " + std::to_string(app.pid()) + " --class '.'"))
            if (const auto g = testsupport::windowGeometryOf(x.display(), id); g && (*g)[2] == kCallWindowWidth)
                found.emplace_back(id, *g);
        return found;
    }
    // Every window of the run, as the X server has it.
    std::string windowsReport(const AppRun& app) const {
        std::string report;
        for (const std::string& id : testsupport::windowIdsFound(x.display(), "--all --pid " + std::to_string(app.pid()) + " --class '.'"))
            report += testsupport::runCommand(x.env() + "xwininfo -id " + id + " | grep -E 'xwininfo|Width|Height|Map State'").output;
        return report;
    }
    // The run's shown prompt, empty when none.
    std::string promptOf(const AppRun& app) const {
        for (const std::string& id : shownWindowIds(x, "--all --pid " + std::to_string(app.pid()) + " --class '.'"))
            if (const auto g = testsupport::windowGeometryOf(x.display(), id);
                g && (*g)[2] == kPromptWidth && (*g)[3] == kPromptHeight)
                return id;
        return {};
    }
    // Carol dials `number` from her main window's dial pad.
    void carolDials(const AppRun& carol, const std::string& number) const {
        std::optional<std::array<int, 4>> pad;
        ASSERT_TRUE(waitFor([&] {
            const std::string main = mainWindowIdOf(carol);
            if (main.empty()) return false;
            raiseWindow(main);
            const auto window = testsupport::windowGeometryOf(x.display(), main);
            if (!window) return false;
            clickInWindow(*window, kDialpadItemX, kToolbarY);
            return waitFor([&] { return (pad = shownWindowOfSize(kDialpadWidth, kDialpadHeight)).has_value(); }, 2);
        }, 20)) << carol.log();
        dialFromThePad(*pad, number);
    }
    // The hold button of an expanded call window, from its top left.
    static constexpr std::pair<int, int> kHoldButton{280, 80};

    // Alice talks to bob (called from his conversation), and carol signs in beside them.
    void aliceTalksToBobAndCarolSignsIn(TwoClients& all) {
        ASSERT_NO_FATAL_FAILURE(aliceCallsBobWhoAnswers(all, 1, kPromptAnswerX));
        ASSERT_NO_FATAL_FAILURE(carolSignsIn(all));
    }
    // Alice quits with Ctrl+Q, bob and carol are stopped: each ends with 0.
    void allThreeEnd(TwoClients& all) {
        EXPECT_EQ(quitWithCtrlQ(*all.alice), 0) << all.alice->log();
        EXPECT_EQ(all.bob->stop(SIGTERM), 0) << all.bob->log();
        EXPECT_EQ(all.carol->stop(SIGTERM), 0) << all.carol->log();
    }
    // Carol starts and signs in beside alice and bob.
    void carolSignsIn(TwoClients& both) {
        both.carolHome = homeFor();
        both.carol.emplace(LUMORO_APP_PATH, std::vector<std::string>{}, *both.carolHome, x.display());
        ASSERT_NO_FATAL_FAILURE(signIn(*both.carol, kCarol));
        ASSERT_TRUE(both.carol->waitForLog(kDirectoryLoaded, 20)) << both.carol->log();
    }
    // A control request to the run's interface: its reply as text (the interface answers UTF-16).
    static std::string controlReply(const AppRun& app, const std::string& path) {
        return testsupport::runCommand("curl -s -m 60 'http://127.0.0.1:" + std::to_string(app.controlPort()) + path +
                                       "' | iconv -f UTF-16 -t UTF-8")
            .output;
    }
    // Brings a call window to the front and clicks its strip until it is
    // expanded; its geometry then, none when it never expanded.
    std::optional<std::array<int, 4>> expandByItsStrip(const std::string& id) const {
        std::optional<std::array<int, 4>> expanded;
        waitFor([&] {
            raiseWindow(id);
            const auto at = testsupport::windowGeometryOf(x.display(), id);
            if (!at) return false;
            clickAt((*at)[0] + kCallWindowWidth / 2, (*at)[1] + 11);
            return waitFor([&] {
                expanded = testsupport::windowGeometryOf(x.display(), id);
                return expanded && (*expanded)[3] >= 140;
            }, 3);
        }, 20);
        return expanded && (*expanded)[3] >= 140 ? expanded : std::nullopt;
    }
};

// Whether two windows' areas share a point, their title bars (above them) counted.
bool overlap(const std::array<int, 4>& a, const std::array<int, 4>& b, int titleBar = 24) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] - titleBar < b[1] + b[3] && b[1] - titleBar < a[1] + a[3];
}

void CallJourneyTest::aliceRingsBob(TwoClients& both, int downs, std::string& prompt, std::string& callWindow) {
    ASSERT_NO_FATAL_FAILURE(signInBobThenAlice(both));
    ASSERT_NO_FATAL_FAILURE(aliceCallsBob(*both.alice, downs, prompt, callWindow));
}

// F23, with a meeting join attempt from the login window: Log Out, the
// login window's Meeting mode, a key the service does not run, Join, Back,
// the password and Return: the main window comes within 5 s, three rounds.
TEST_F(CallJourneyTest, SigningInAfterAGuestJoinTheServiceRefusedOpensTheMainWindow) {
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const size_t mainShown = count(alice, "main window shown");
        const size_t refusals = count(alice, "meeting no available.");
        ASSERT_NO_FATAL_FAILURE(logOut(alice));
        ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
        const auto login = windowGeometry();
        ASSERT_TRUE(login);
        const int left = ((*login)[2] - kLoginPanelWidth) / 2, top = ((*login)[3] - kLoginPanelHeight) / 2;
        clickInWindow(*login, left + kLoginModeButton.first, top + kLoginModeButton.second);
        xdotool("type --delay 60 '812345678'");
        clickInWindow(*login, left + kLoginJoinButton.first, top + kLoginJoinButton.second);
        ASSERT_TRUE(waitFor([&] { return count(alice, "meeting no available.") > refusals; }, 20)) << alice.log();
        // The login window says so, on its line between the key and the join button.
        const ScreenRect refusalLine{(*login)[0] + left + 60, (*login)[1] + top + 216, 380, 18};
        EXPECT_TRUE(waitFor([&] {
            const auto shot = shoot("journey-guest-join-refused.png");
            return shot && shot->inkPixels(refusalLine) > 40;
        }, 10)) << "the login window does not say the meeting is not running\n" << alice.log();
        EXPECT_TRUE(alice.waitForLog("the login window says the meeting cannot be joined: This meeting is not running now.", 5))
            << alice.log();
        clickInWindow(*login, left + kLoginModeButton.first, top + kLoginModeButton.second);  // "back"
        xdotool("key Tab");
        xdotool("type --delay 60 '" + kAlice.password + "'");
        xdotool("key Return");
        EXPECT_TRUE(waitFor([&] { return count(alice, "main window shown") > mainShown; }, 5))
            << "no main window within 5 s of Return\n" << alice.log();
        ASSERT_TRUE(waitFor([&] { return count(alice, "main window shown") > mainShown; }, 30)) << alice.log();
        ASSERT_TRUE(waitFor([&] { return !org.kamailio.bindings(kAlice.phone).empty(); }, 30)) << alice.log();
    }
    x.screenshot(shots() + "/journey-main-window-after-guest-join.png");
    EXPECT_EQ(alice.log().find("getSipInfo error"), std::string::npos) << alice.log();
    EXPECT_EQ(storeQuery(*home, "select count(*) from UserInfoTab"), "1") << "alice's own account, no guest's";
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

// F13: a voice call from bob's conversation, both clients on one screen.
// Bob's prompt shows above alice's own call window (the manager's stacking
// order); he answers; alice holds the call and both sides say so, then
// resumes; alice hangs up and both windows go.
TEST_F(CallJourneyTest, AVoiceCallRingsAboveTheCallersWindowAndItsHoldShowsOnBothSides) {
    TwoClients both;
    std::string prompt, callWindow;
    ASSERT_NO_FATAL_FAILURE(aliceRingsBob(both, 1, prompt, callWindow));
    AppRun &alice = *both.alice, &bob = *both.bob;
    // Alice's call window is raised once more, as her pointer would do: the prompt stays above.
    raiseWindow(callWindow);
    EXPECT_TRUE(waitFor([&] { return wm.isAbove(prompt, callWindow); }, 5)) << "the prompt lies under the caller's window";
    x.screenshot(shots() + "/journey-voice-call-prompt.png");

    // He answers with the prompt's green button.
    ASSERT_TRUE(bobAnswers(alice, prompt, kPromptAnswerX)) << alice.log() << bob.log();
    const int control = alice.controlPort();
    ASSERT_GT(control, 0) << alice.log();
    const auto controlGet = [&](const std::string& path) {
        testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::to_string(control) + path + "'");
    };
    controlGet("/hold?");
    EXPECT_TRUE(bob.waitForLog("held by the other side", 20)) << bob.log();
    x.screenshot(shots() + "/journey-voice-call-held.png");
    controlGet("/hold?");
    EXPECT_TRUE(bob.waitForLog("taken off hold by the other side", 20)) << bob.log();
    controlGet("/hangup?");
    EXPECT_TRUE(waitFor([&] { return idOfWindowOfSize(kCallWindowWidth).empty(); }, 20)) << alice.log() << bob.log();
    EXPECT_EQ(alice.log().find("the call to " + kBob.phone + " failed"), std::string::npos) << "an answered call did not fail";
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

// F13 with a second call: alice talks to bob; carol calls alice from her
// dial pad; alice's prompt opens beside her call window, not over it; she
// answers, which holds bob's call (his client says he is held), and her two
// call windows lie one below the other, each naming its party; a click on
// bob's strip and on its hold button swaps the calls: bob is resumed and
// carol held.
TEST_F(CallJourneyTest, AnsweringASecondCallHoldsTheFirstAndTheTwoWindowsSwap) {
    TwoClients both;
    ASSERT_NO_FATAL_FAILURE(aliceTalksToBobAndCarolSignsIn(both));
    AppRun &alice = *both.alice, &bob = *both.bob, &carol = *both.carol;

    ASSERT_NO_FATAL_FAILURE(carolDials(carol, kAlice.phone));
    std::string carolsPrompt;
    ASSERT_TRUE(waitFor([&] { return !(carolsPrompt = promptOf(alice)).empty(); }, 30)) << alice.log() << carol.log();
    const auto promptAt = testsupport::windowGeometryOf(x.display(), carolsPrompt);
    ASSERT_TRUE(promptAt);
    for (const auto& [id, window] : callWindowsOf(alice))
        EXPECT_FALSE(overlap(*promptAt, window, 0)) << "the prompt lies over alice's call window " << id;
    x.screenshot(shots() + "/journey-second-call-prompt.png");

    const size_t holds = count(bob, "held by the other side");
    clickAt((*promptAt)[0] + kPromptAnswerX, (*promptAt)[1] + kPromptAnswerY);
    ASSERT_TRUE(waitFor([&] { return count(alice, "Connection confirmed with remote number" + kCarol.phone) > 0; }, 20))
        << alice.log() << carol.log();
    EXPECT_TRUE(waitFor([&] { return count(bob, "held by the other side") > holds; }, 20)) << "bob's call stayed live\n"
                                                                                          << bob.log();
    EXPECT_TRUE(alice.waitForLog("is held: call", 5)) << alice.log();
    // Two windows, one below the other, each naming its own party.
    std::vector<std::pair<std::string, std::array<int, 4>>> windows;
    EXPECT_TRUE(waitFor([&] {
        windows = callWindowsOf(alice);
        return windows.size() == 2 && !overlap(windows[0].second, windows[1].second);
    }, 10)) << "alice's call windows overlap";
    EXPECT_TRUE(alice.waitForLog("the call window with " + kBob.phone + " names its party", 5)) << alice.log();
    EXPECT_TRUE(alice.waitForLog("the call window with " + kCarol.phone + " names its party", 5)) << alice.log();
    x.screenshot(shots() + "/journey-second-call-answered.png");

    // Bob's window is the collapsed strip: a click expands it, and its hold
    // button resumes bob and holds carol.
    ASSERT_EQ(windows.size(), 2u);
    const auto strip = std::find_if(windows.begin(), windows.end(), [](const auto& w) { return w.second[3] < 60; });
    ASSERT_NE(strip, windows.end()) << "neither call window is collapsed";
    const std::string stripId = strip->first;
    const size_t resumes = count(bob, "taken off hold by the other side");
    const size_t carolsHolds = count(carol, "held by the other side");
    // Bob's own call window shares the top spot on this one screen (another
    // program's): alice's strip is brought to the front first, as from the task bar.
    const auto expanded = expandByItsStrip(stripId);
    ASSERT_TRUE(expanded) << alice.log();
    clickAt((*expanded)[0] + kHoldButton.first, (*expanded)[1] + kHoldButton.second);
    EXPECT_TRUE(waitFor([&] { return count(bob, "taken off hold by the other side") > resumes; }, 20)) << bob.log();
    EXPECT_TRUE(waitFor([&] { return count(carol, "held by the other side") > carolsHolds; }, 20)) << carol.log();
    x.screenshot(shots() + "/journey-second-call-swapped.png");
    EXPECT_TRUE(waitFor([&] {
        windows = callWindowsOf(alice);
        return windows.size() == 2 && !overlap(windows[0].second, windows[1].second);
    }, 10)) << "alice's call windows overlap after the swap";

    // The control interface's hang-up ends the call that is up, bob's; carol's, held, stays, and the next ends it.
    const std::string hangUp = "curl -s 'http://127.0.0.1:" + std::to_string(alice.controlPort()) + "/hangup?'";
    const size_t bobsEnds = count(bob, "disconnected"), carolsEnds = count(carol, "disconnected");
    testsupport::runCommand(hangUp);
    EXPECT_TRUE(waitFor([&] { return callWindowsOf(alice).size() == 1; }, 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return count(bob, "disconnected") > bobsEnds; }, 20)) << bob.log();
    EXPECT_EQ(count(carol, "disconnected"), carolsEnds) << "the hang-up ended the held call too\n" << carol.log();
    testsupport::runCommand(hangUp);
    EXPECT_TRUE(waitFor([&] { return callWindowsOf(alice).empty(); }, 20)) << alice.log();
    allThreeEnd(both);
}

// F13 with a second call that ends first: alice talks to bob (from his
// conversation, whose bar says she is in a voice chat), answers carol, which
// holds bob, and carol's call ends. Bob's held call is still a call: her
// CRM reads "In_Hold" and his conversation's red bar stays, also after
// she declines carol's next call at its prompt; resumed from his strip's
// hold button, she reads "Out_Talk"; only the last call's end leaves "None".
TEST_F(CallJourneyTest, AHeldCallStaysACallWhenTheSecondCallEnds) {
    TwoClients both;
    ASSERT_NO_FATAL_FAILURE(aliceCallsBobWhoAnswers(both, 1, kPromptAnswerX));
    AppRun &alice = *both.alice, &bob = *both.bob;
    ASSERT_GT(alice.controlPort(), 0) << alice.log();
    const auto controlGet = [&](const std::string& path) { return controlReply(alice, path); };
    const auto controlSays = [&](const std::string& status) {
        return waitFor([&] { return controlGet("/agentStatus?").find("\"" + status + "\"") != std::string::npos; }, 10);
    };
    // Alice's main window, in front, shows bob's conversation with its red bar (the in-call text on red).
    const auto aliceShowsTheCallBar = [&](const std::string& shot) {
        const std::string main = mainWindowIdOf(alice);
        return waitFor([&] {
            raiseWindow(main);
            const auto window = testsupport::windowGeometryOf(x.display(), main);
            const auto pixels = shoot(shot);
            if (!window || !pixels) return false;
            for (const auto& box : pixels->boxesOf(255, 0, 0, 100, 10))
                if (box.x >= (*window)[0] && box.y >= (*window)[1] && box.x + box.width <= (*window)[0] + (*window)[2] &&
                    box.y + box.height <= (*window)[1] + (*window)[3])
                    return true;
            return false;
        }, 15);
    };
    EXPECT_TRUE(controlSays("Out_Talk")) << controlGet("/agentStatus?");
    EXPECT_TRUE(aliceShowsTheCallBar("journey-held-call-bar-first.png")) << alice.log();

    ASSERT_NO_FATAL_FAILURE(carolSignsIn(both));
    AppRun& carol = *both.carol;
    ASSERT_NO_FATAL_FAILURE(carolDials(carol, kAlice.phone));
    std::string carolsPrompt;
    ASSERT_TRUE(waitFor([&] { return !(carolsPrompt = promptOf(alice)).empty(); }, 30)) << alice.log() << carol.log();
    const auto promptAt = testsupport::windowGeometryOf(x.display(), carolsPrompt);
    ASSERT_TRUE(promptAt);
    const size_t holds = count(bob, "held by the other side");
    clickAt((*promptAt)[0] + kPromptAnswerX, (*promptAt)[1] + kPromptAnswerY);
    ASSERT_TRUE(waitFor([&] { return count(alice, "Connection confirmed with remote number" + kCarol.phone) > 0; }, 20))
        << alice.log() << carol.log();
    ASSERT_TRUE(waitFor([&] { return count(bob, "held by the other side") > holds; }, 20)) << bob.log();
    EXPECT_TRUE(controlSays("In_Talk")) << controlGet("/agentStatus?");

    // Carol's call, the one that is up, ends: bob's, held, is what remains.
    ASSERT_NE(controlGet("/hangup?"), "");
    ASSERT_TRUE(waitFor([&] { return callWindowsOf(alice).size() == 1; }, 20)) << alice.log();
    ASSERT_TRUE(waitFor([&] { return callWindowsOf(carol).empty(); }, 20)) << carol.log();
    EXPECT_TRUE(controlSays("In_Hold")) << controlGet("/agentStatus?");
    EXPECT_TRUE(aliceShowsTheCallBar("journey-held-call-bar-after-the-second.png")) << "the bar went with carol's call\n"
                                                                                  << alice.log();

    // Carol calls again and alice declines at the prompt: bob's call is still what there is.
    ASSERT_NO_FATAL_FAILURE(carolDials(carol, kAlice.phone));
    ASSERT_TRUE(waitFor([&] { return !(carolsPrompt = promptOf(alice)).empty(); }, 30)) << alice.log() << carol.log();
    EXPECT_TRUE(controlSays("In_Ring")) << controlGet("/agentStatus?");
    const auto againAt = testsupport::windowGeometryOf(x.display(), carolsPrompt);
    ASSERT_TRUE(againAt);
    clickAt((*againAt)[0] + kPromptDeclineX, (*againAt)[1] + kPromptDeclineY);
    ASSERT_TRUE(waitFor([&] { return promptOf(alice).empty(); }, 20)) << alice.log();
    ASSERT_TRUE(waitFor([&] { return callWindowsOf(carol).empty(); }, 20)) << carol.log();
    EXPECT_TRUE(controlSays("In_Hold")) << "the declined call took the held one's status\n" << controlGet("/agentStatus?");
    dismissAlert("Call failed");  // carol's client tells her alice declined

    // Bob's strip, clicked, expands; its hold button resumes him.
    const size_t resumes = count(bob, "taken off hold by the other side");
    const auto expanded = expandByItsStrip(callWindowsOf(alice).front().first);
    ASSERT_TRUE(expanded) << alice.log();
    clickAt((*expanded)[0] + kHoldButton.first, (*expanded)[1] + kHoldButton.second);
    EXPECT_TRUE(waitFor([&] { return count(bob, "taken off hold by the other side") > resumes; }, 20)) << bob.log();
    EXPECT_TRUE(controlSays("Out_Talk")) << controlGet("/agentStatus?");
    x.screenshot(shots() + "/journey-held-call-resumed.png");

    ASSERT_NE(controlGet("/hangup?"), "");
    EXPECT_TRUE(waitFor([&] { return callWindowsOf(alice).empty(); }, 20)) << alice.log();
    EXPECT_TRUE(controlSays("None")) << controlGet("/agentStatus?");
    allThreeEnd(both);
}

// F13 with a CRM's blind transfer: during alice's call with bob her CRM
// asks "/transfer" first to a number nobody has: the reply says the
// transfer failed, the call with bob stays and her window says so; then to
// carol: bob's client calls carol, her prompt rings and she answers, bob
// and carol talk, alice's call ends and the reply says it succeeded. The
// agent status follows what happened: "Out_Talk" through the failure, then
// "None".
TEST_F(CallJourneyTest, ACrmsBlindTransferHandsTheCallToTheTargetOrLeavesItWhenTheTargetFails) {
    TwoClients both;
    ASSERT_NO_FATAL_FAILURE(aliceTalksToBobAndCarolSignsIn(both));
    AppRun &alice = *both.alice, &bob = *both.bob, &carol = *both.carol;
    ASSERT_GT(alice.controlPort(), 0) << alice.log();
    // A transfer's reply waits for its outcome.
    const auto controlGet = [&](const std::string& path) { return controlReply(alice, path); };
    EXPECT_NE(controlGet("/agentStatus?").find("Out_Talk"), std::string::npos);

    // Nobody has 5550199: the far side's call to it fails, and so does the transfer.
    const std::string refused = controlGet("/transfer?transferNum=5550199");
    EXPECT_NE(refused.find(R"("header":301,"value":"Transfer failed: 404)"), std::string::npos) << refused << alice.log();
    EXPECT_TRUE(bob.waitForLog("the transfer's call", 5)) << bob.log();
    EXPECT_EQ(callWindowsOf(alice).size(), 1u) << "alice's call with bob went\n" << windowsReport(alice) << alice.log();
    EXPECT_TRUE(waitFor([&] { return callWindowsOf(bob).size() == 1; }, 10)) << "bob's calls\n" << bob.log();
    EXPECT_EQ(bob.log().find("Connection confirmed with remote number5550199"), std::string::npos);
    EXPECT_TRUE(alice.waitForLog("the transfer of the call with " + kBob.phone + " failed", 5)) << alice.log();
    EXPECT_TRUE(alice.waitForLog("the call window with " + kBob.phone + " says \"Transfer failed\"", 5)) << alice.log();
    dismissAlert("Call failed");  // bob's client tells him its call to 5550199 failed
    // Alice's call window, brought to the front and clicked, says so on its
    // hold line (right of the buttons, near the top, empty while nothing is held).
    ASSERT_EQ(callWindowsOf(alice).size(), 1u);
    const auto expanded = expandByItsStrip(callWindowsOf(alice).front().first);
    ASSERT_TRUE(expanded) << alice.log();
    const ScreenRect holdLine{(*expanded)[0] + 320, (*expanded)[1] + 12, 170, 26};
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("journey-transfer-failed.png");
        return shot && shot->inkPixels(holdLine, 2) > 20;
    }, 10)) << "alice's call window does not say the transfer failed";
    EXPECT_NE(controlGet("/agentStatus?").find("Out_Talk"), std::string::npos) << "the status as the call stands";

    // To carol: her prompt rings while the CRM waits; she answers.
    auto transferred = std::async(std::launch::async, [&] { return controlGet("/transfer?transferNum=" + kCarol.phone); });
    std::string carolsPrompt;
    ASSERT_TRUE(waitFor([&] { return !(carolsPrompt = promptOf(carol)).empty(); }, 30)) << bob.log() << carol.log();
    x.screenshot(shots() + "/journey-transfer-target-rings.png");
    const auto promptAt = testsupport::windowGeometryOf(x.display(), carolsPrompt);
    ASSERT_TRUE(promptAt);
    clickAt((*promptAt)[0] + kPromptAnswerX, (*promptAt)[1] + kPromptAnswerY);
    EXPECT_TRUE(waitFor([&] { return count(bob, "Connection confirmed with remote number" + kCarol.phone) > 0; }, 20))
        << bob.log() << carol.log();
    EXPECT_TRUE(waitFor([&] { return callWindowsOf(alice).empty(); }, 20)) << "alice's call stayed\n" << alice.log();
    ASSERT_EQ(transferred.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const std::string done = transferred.get();
    EXPECT_NE(done.find(R"({"header":300,"value":"Success","code":0})"), std::string::npos) << done << alice.log();
    // Bob and carol talk on: each has one call window, bob's naming carol.
    EXPECT_EQ(callWindowsOf(bob).size(), 1u);
    EXPECT_EQ(callWindowsOf(carol).size(), 1u);
    EXPECT_TRUE(bob.waitForLog("the call window with " + kCarol.phone + " names its party", 5)) << bob.log();
    x.screenshot(shots() + "/journey-transfer-done.png");
    EXPECT_NE(controlGet("/agentStatus?").find("None"), std::string::npos);
    // Bob's status is that of his call to carol, which he placed.
    const std::string bobsStatus = controlReply(bob, "/agentStatus?");
    EXPECT_NE(bobsStatus.find("Out_Talk"), std::string::npos) << bobsStatus;

    testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::to_string(bob.controlPort()) + "/hangup?'");
    EXPECT_TRUE(waitFor([&] { return callWindowsOf(carol).empty(); }, 20)) << carol.log();
    allThreeEnd(both);
}

// F13, the windows' order: while bob's phone rings and during the call, a
// click on a main window leaves the call's windows above it (the manager's
// stacking order): the prompt above bob's, alice's call window above hers,
// and after the answer bob's call window above his.
TEST_F(CallJourneyTest, ACallsWindowsStayAboveTheMainWindowWhenItIsClicked) {
    TwoClients both;
    std::string prompt, aliceCall;
    ASSERT_NO_FATAL_FAILURE(aliceRingsBob(both, 1, prompt, aliceCall));
    AppRun &alice = *both.alice, &bob = *both.bob;
    const std::string aliceMain = mainWindowIdOf(alice), bobMain = mainWindowIdOf(bob);
    ASSERT_FALSE(aliceMain.empty());
    ASSERT_FALSE(bobMain.empty());

    ASSERT_TRUE(clickTheMainWindow(bobMain)) << bob.log();
    EXPECT_TRUE(waitFor([&] { return wm.isAbove(prompt, bobMain); }, 5)) << "the prompt went under bob's main window";
    ASSERT_TRUE(clickTheMainWindow(aliceMain)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return wm.isAbove(aliceCall, aliceMain); }, 5)) << "alice's call window went under her main window";
    EXPECT_TRUE(wm.isAbove(prompt, aliceCall)) << "the prompt lies under the caller's window";
    x.screenshot(shots() + "/journey-call-window-above-the-main-window-ringing.png");

    ASSERT_TRUE(bobAnswers(alice, prompt, kPromptAnswerX)) << alice.log() << bob.log();
    std::string bobCall;
    ASSERT_TRUE(waitFor([&] { return !(bobCall = callWindowIdOf(bob)).empty(); }, 20)) << bob.log();
    ASSERT_TRUE(clickTheMainWindow(bobMain)) << bob.log();
    EXPECT_TRUE(waitFor([&] { return wm.isAbove(bobCall, bobMain); }, 5)) << "bob's call window went under his main window";
    ASSERT_TRUE(clickTheMainWindow(aliceMain)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return wm.isAbove(aliceCall, aliceMain); }, 5)) << "alice's call window went under her main window";
    x.screenshot(shots() + "/journey-call-window-above-the-main-window-in-call.png");

    testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::to_string(alice.controlPort()) + "/hangup?'");
    EXPECT_TRUE(waitFor([&] { return idOfWindowOfSize(kCallWindowWidth).empty(); }, 20)) << alice.log() << bob.log();
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

// F14: a video call between two clients without a camera: bob answers with
// video; both call screens say there is no camera, the programs keep
// answering, and the call ends as any call does; both histories keep it as
// a video call, and alice's calls tab labels its row so.
TEST_F(CallJourneyTest, AVideoCallWithoutACameraTellsBothSides) {
    TwoClients both;
    ASSERT_NO_FATAL_FAILURE(aliceCallsBobWhoAnswers(both, 2, kPromptVideoAnswerX));
    AppRun &alice = *both.alice, &bob = *both.bob;
    EXPECT_TRUE(alice.waitForLog("without a camera: the other side gets no picture", 20)) << alice.log();
    EXPECT_TRUE(bob.waitForLog("without a camera: the other side gets no picture", 20)) << bob.log();
    x.screenshot(shots() + "/journey-video-call-no-camera.png");
    theVideoWindowsAreMadeAndNotShown(2);
    onlyTheMainAndCallWindowsShow(alice);
    onlyTheMainAndCallWindowsShow(bob);
    // All the screen shows: their main and call windows.
    EXPECT_EQ(shownWindowIds(x, "--class '.'").size(), 4u);
    // Nothing froze: each program's control interface still answers, at once.
    for (AppRun* run : {&alice, &bob}) {
        const int port = run->controlPort();
        ASSERT_GT(port, 0) << run->log();
        EXPECT_NE(testsupport::runCommand("curl -s -m 2 'http://127.0.0.1:" + std::to_string(port) + "/agentStatus?'").output, "")
            << run->log();
    }
    testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::to_string(alice.controlPort()) + "/hangup?'");
    EXPECT_TRUE(waitFor([&] { return idOfWindowOfSize(kCallWindowWidth).empty(); }, 20)) << alice.log() << bob.log();
    // Both keep the call as a video call, and alice's calls tab says so.
    EXPECT_EQ(storeQuery(*both.aliceHome, "select History_Type || ',' || Is_Video from HistoryTab"), "2,1");
    EXPECT_EQ(storeQuery(*both.bobHome, "select History_Type || ',' || Is_Video from HistoryTab"), "0,1");
    EXPECT_NO_FATAL_FAILURE(callsTabShowsTheVideoCall(alice, kBob, "journey-video-call-history.png"));
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

// F17: the far end quits during a call: the call ends at the other side too.
TEST_F(CallJourneyTest, TheFarEndQuittingDuringACallEndsIt) {
    TwoClients both;
    ASSERT_NO_FATAL_FAILURE(aliceCallsBobWhoAnswers(both, 1, kPromptAnswerX));
    AppRun &alice = *both.alice, &bob = *both.bob;
    const size_t byes = org.kamailio.countInLog("REQ BYE");
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
    EXPECT_TRUE(waitFor([&] { return org.kamailio.countInLog("REQ BYE") > byes; }, 20)) << org.kamailio.log();
    EXPECT_TRUE(waitFor([&] { return idOfWindowOfSize(kCallWindowWidth).empty(); }, 20)) << "alice's call stayed\n"
                                                                                         << alice.log();
    EXPECT_TRUE(alice.waitForLog("disconnected", 5)) << alice.log();
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

// F15 and F29's dial pad: a number nobody has and letters typed into the
// pad each tell the user; the pad's keys reach a far end as DTMF.
TEST_F(CallJourneyTest, TheDialPadTellsAboutANumberNobodyHasAndLettersAndSendsItsKeys) {
    if (!testsupport::Baresip::available()) GTEST_SKIP() << "baresip is not installed";
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));

    auto pad = openDialpad();
    ASSERT_TRUE(pad) << alice.log();
    xdotool("key Escape");
    EXPECT_TRUE(waitFor([&] { return !shownWindowOfSize(kDialpadWidth, kDialpadHeight); }, 5)) << "Escape left the pad open";

    pad = openDialpad();
    ASSERT_TRUE(pad) << alice.log();
    dialFromThePad(*pad, "5550199");
    ASSERT_TRUE(alice.waitForLog("the call to 5550199 failed: 404", 20)) << alice.log();
    x.screenshot(shots() + "/journey-dialpad-nobody-has-the-number.png");
    ASSERT_TRUE(dismissAlert("Call failed")) << alice.log();

    pad = openDialpad();
    ASSERT_TRUE(pad) << alice.log();
    clickAt((*pad)[0] + kDialpadField.first, (*pad)[1] + kDialpadField.second);
    xdotool("type --delay 60 'bob-abc 12x'");
    ASSERT_TRUE(alice.waitForLog("Dial pad: letters left out", 10)) << alice.log();
    x.screenshot(shots() + "/journey-dialpad-letters.png");
    xdotool("key Escape");

    // A colleague of the organisation on baresip answers; the pad's keys reach him.
    testsupport::Baresip::Options far{.user = "7881000099", .registrar = org.kamailio.registrar("udp"),
                                      .domain = org.kamailio.domain(), .password = org.kamailio.password()};
    testsupport::Baresip farEnd(far);
    ASSERT_TRUE(farEnd.start()) << farEnd.error();
    pad = openDialpad();
    ASSERT_TRUE(pad) << alice.log();
    dialFromThePad(*pad, "7881000099");
    ASSERT_TRUE(farEnd.waitForLog("Call established", 20)) << farEnd.log() << alice.log();
    // The pad's own keys send their digit to the call it placed.
    const std::string padId = idOfWindowOfSize(kDialpadWidth, kDialpadHeight);
    ASSERT_FALSE(padId.empty()) << "the pad closed with its call";
    raiseWindow(padId);
    EXPECT_TRUE(waitFor([&] {
        clickAt((*pad)[0] + kDialpadKeyFive.first, (*pad)[1] + kDialpadKeyFive.second);
        return farEnd.waitForLog("received DTMF: '5'", 3);
    }, 20)) << farEnd.log();
    ASSERT_TRUE(farEnd.command("hangup"));
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

// F27: the demo's camera, found at sign-in, is previewed after a call from
// the dial pad as before it; the window manager's close ends the preview;
// Log Out and Quit work after it.
TEST_F(CallJourneyTest, TheCameraIsPreviewedAfterTheDialPadAndItsPreviewClosesByTheWindowManager) {
    if (!org.camera() || !org.cameraError().empty()) GTEST_SKIP() << "the demo's camera is missing: " << org.cameraError();
    Home home;
    plat::Value settings = org.settings();
    settings["control.port"] = 0;
    home.setting(plat::writeJson(settings));
    AppRun alice(LUMORO_APP_PATH, {}, home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    const std::string url = org.camera()->source->url();

    for (const char* when : {"before a call", "after the dial pad's call"}) {
        SCOPED_TRACE(when);
        if (std::string(when) != "before a call") {
            const auto pad = openDialpad();
            ASSERT_TRUE(pad) << alice.log();
            dialFromThePad(*pad, "5550199");
            ASSERT_TRUE(alice.waitForLog("the call to 5550199 failed: 404", 20)) << alice.log();
            ASSERT_TRUE(dismissAlert("Call failed")) << alice.log();
        }
        const size_t appended = count(alice, "onvifUrlAppending = " + url);
        ASSERT_TRUE(startCameraPreview([&](double seconds) {
            return waitFor([&] { return count(alice, "onvifUrlAppending = " + url) > appended; }, seconds);
        })) << alice.log();
        const auto preview = previewWindow();
        ASSERT_TRUE(preview);
        EXPECT_TRUE(previewShowsPicture(*preview, "journey-camera-preview.png")) << alice.log();
        const std::string id = previewWindowId();
        ASSERT_FALSE(id.empty());
        // Asked at 1408 by 792 in the screen's top left corner, it opens centred and fitted.
        EXPECT_NO_FATAL_FAILURE(opensCentredOnTheScreenOver(alice, id, kPreviewWidth, kPreviewHeight));
        const size_t closed = count(alice, "the preview window was closed");
        ASSERT_TRUE(wm.close(id));
        EXPECT_TRUE(waitFor([&] { return count(alice, "the preview window was closed") > closed; }, 10)) << alice.log();
        EXPECT_TRUE(waitFor([&] { return !previewWindow(); }, 15)) << "the preview stayed after the manager's close";
    }
    EXPECT_EQ(alice.log().find("No camera was detected"), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(logOut(alice));
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
