// The built program's life cycle through kamailio, baresip and the test
// service: signing in again after Log Out, round after round; quitting with
// a call up (the menu's Quit, Ctrl+Q in the call window, SIGTERM, and
// SIGTERM while the call still rings), which hangs the call up and
// un-registers before the process ends; and the agent status chosen in the
// toolbar's menu.

#include <algorithm>
#include <chrono>
#include <sstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::occurrences;
using testsupport::runCommand;
using testsupport::waitFor;

constexpr const char* kAlice = "7881000001";

// The first title of the menu bar (the application's menu), from the
// window's top left; its last entry is Quit, the one above Log Out.
constexpr int kApplicationMenuX = 25;
constexpr int kApplicationMenuY = 10;

// The status button in the toolbar, from the main window's top left, and
// the rows of the menu its popover shows under it.
constexpr int kStatusButtonX = 150;
constexpr int kStatusButtonY = 21 + 20;

int controlPortOfRun(const AppRun& app) {
    std::smatch m;
    const std::string log = app.log();
    if (!std::regex_search(log, m, std::regex("control interface listening on 127\\.0\\.0\\.1:(\\d+)"))) return 0;
    return std::stoi(m[1]);
}

// The body of a control-interface answer (UTF-16 with a byte-order mark),
// as plain ASCII.
std::string controlAnswer(int port, const std::string& target) {
    const std::string raw =
        runCommand("curl -s 'http://127.0.0.1:" + std::to_string(port) + target + "' | tr -d '\\000\\377\\376'").output;
    return raw;
}

class LifeCycleProcessTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped()) return;
        if (!testsupport::Kamailio::available() || !testsupport::Baresip::available() || !hasTool("curl"))
            GTEST_SKIP() << "kamailio, baresip or curl is not installed";
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        useOrganisation(home, *org.organisation);
    }

    size_t bindingsOfAlice() const { return org.kamailio.bindings(kAlice).size(); }

    // The application menu's entry `upPresses` above its end (1: Quit,
    // 2: Log Out), chosen with the keyboard once a click has opened it.
    void chooseFromApplicationMenu(int upPresses) const {
        std::string id;
        const auto window = largestWindow(&id);
        ASSERT_TRUE(window);
        // The call window may lie over the menu bar, and the menu's commands
        // other than Quit wait for the main window to be key.
        xdotool("windowraise " + id);
        xdotool("windowfocus --sync " + id);
        const size_t shown = shownWindows();
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(*window, kApplicationMenuX, kApplicationMenuY);
            return waitFor([&] { return shownWindows() > shown; }, 2);
        }, 15)) << "the application menu never opened";
        for (int i = 0; i < upPresses; ++i) xdotool("key Up");
        xdotool("key Return");
    }

    size_t shownWindows() const {
        const auto found = runCommand(x.env() + "xdotool search --onlyvisible --class '.' 2>/dev/null").output;
        return static_cast<size_t>(std::count(found.begin(), found.end(), '\n'));
    }

    // The login or main window: the largest of the program's (the call
    // window and the prompt are smaller).
    std::optional<std::array<int, 4>> largestWindow(std::string* windowId) const {
        std::optional<std::array<int, 4>> largest;
        waitFor([&] {
            const auto ids = runCommand(x.env() + "xdotool search --onlyvisible --name '^Lumoro Phone$' 2>/dev/null");
            std::istringstream list(ids.output);
            for (std::string id; list >> id;) {
                const auto g = geometryOf(
                    runCommand(x.env() + "xdotool getwindowgeometry --shell " + id + " 2>/dev/null").output);
                if (!g || (largest && (*g)[2] * (*g)[3] <= (*largest)[2] * (*largest)[3])) continue;
                largest = g;
                *windowId = id;
            }
            return largest.has_value();
        }, 15);
        return largest;
    }

    // Bob calls alice and she answers at the prompt with Return.
    void bobCallsAndAliceAnswers(testsupport::Baresip& bob, AppRun& app) {
        const std::string target = std::string("sip:") + kAlice + "@" + org.kamailio.domain();
        ASSERT_TRUE(bob.command("dial", target));
        ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
        EXPECT_TRUE(answerThePromptWithReturn()) << "the prompt never took the keyboard";
        ASSERT_TRUE(bob.waitForLog("Call established", 20)) << bob.log() << app.log();
        ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(600) && !showsWindowOfSize(250, 150); }, 20))
            << app.log();
    }

    // Gives the call window (600 points wide) the keyboard.
    bool focusCallWindow() const {
        return waitFor([&] {
            const auto ids = runCommand(x.env() + "xdotool search --onlyvisible --name '^Lumoro Phone$' 2>/dev/null");
            std::istringstream list(ids.output);
            for (std::string id; list >> id;) {
                const auto g = geometryOf(
                    runCommand(x.env() + "xdotool getwindowgeometry --shell " + id + " 2>/dev/null").output);
                if (!g || (*g)[2] != 600) continue;
                xdotool("windowfocus --sync " + id);
                const auto focused = runCommand(x.env() + "xdotool getwindowfocus 2>/dev/null").output;
                return focused.find(id) != std::string::npos;
            }
            return false;
        }, 15);
    }

    AliceOrganisation org;
    Home home;
};

// Log Out from the menu, then only the password (the login window keeps the
// account's number) and Return: the main window comes back, registered
// once, each of three rounds. The second Log Out comes during a call with
// bob, which it ends. The session still quits cleanly.
TEST_F(LifeCycleProcessTest, SignsInAgainAfterEachLogOut) {
    {
        AppRun first(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, first));
        ASSERT_EQ(quitWithCtrlQ(first), 0) << first.log();
    }
    // The stored account signs in by itself.
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("main window shown", 30)) << app.log();
    ASSERT_TRUE(waitFor([&] { return bindingsOfAlice() == 1; }, 30)) << org.kamailio.log();
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool duringACall = round == 2;
        if (duringACall) ASSERT_NO_FATAL_FAILURE(bobCallsAndAliceAnswers(bob, app));
        const size_t loginShown = occurrences(app.log(), "login window shown");
        const size_t mainShown = occurrences(app.log(), "main window shown");
        const size_t registers = org.kamailio.countInLog("REQ REGISTER");
        const size_t byes = org.kamailio.countInLog("REQ BYE");
        ASSERT_NO_FATAL_FAILURE(chooseFromApplicationMenu(2));
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "login window shown") > loginShown; }, 20))
            << app.log();
        if (duringACall) {
            ASSERT_TRUE(waitFor([&] { return org.kamailio.countInLog("REQ BYE") > byes; }, 10)) << org.kamailio.log();
            EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 10)) << app.log();
        }
        ASSERT_TRUE(waitFor([&] { return bindingsOfAlice() == 0; }, 20)) << org.kamailio.log();
        ASSERT_TRUE(waitForKeyboardFocus()) << app.log();
        if (round == 1) x.screenshot(shots() + "/process-login-after-logout.png");
        xdotool("key Tab");
        xdotool("type --delay 40 'alice-pw'");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "main window shown") > mainShown; }, 30))
            << app.log();
        ASSERT_TRUE(waitFor([&] { return bindingsOfAlice() == 1; }, 30)) << org.kamailio.log();
        EXPECT_GT(org.kamailio.countInLog("REQ REGISTER"), registers);
    }
    x.screenshot(shots() + "/process-main-window-after-third-sign-in.png");
    EXPECT_EQ(app.log().find("getSipInfo error"), std::string::npos) << app.log();
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// How a test ends the program while its call is up or ringing.
enum class Quit { Menu, CtrlQInCallWindow, Sigterm, SigtermWhileRinging };

class QuitProcessTest : public LifeCycleProcessTest, public ::testing::WithParamInterface<Quit> {};

// Quitting with a call: the far end hears the BYE (or, while it rings, the
// CANCEL) within 2 s, the registrar holds no contact of alice afterwards
// and the program ends with status 0.
TEST_P(QuitProcessTest, HangsUpAndUnregistersBeforeTheProcessEnds) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(waitFor([&] { return bindingsOfAlice() == 1; }, 30)) << org.kamailio.log();
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();

    const Quit how = GetParam();
    std::string ended = "REQ BYE";
    if (how == Quit::SigtermWhileRinging) {
        const int control = controlPortOfRun(app);
        ASSERT_GT(control, 0) << app.log();
        controlAnswer(control, "/outbound?dst=7881000002");
        ASSERT_TRUE(bob.waitForLog("Incoming call", 20)) << bob.log() << app.log();
        ended = "REQ CANCEL";
    } else {
        ASSERT_NO_FATAL_FAILURE(bobCallsAndAliceAnswers(bob, app));
    }
    const size_t endsBefore = org.kamailio.countInLog(ended);

    const auto asked = Clock::now();
    std::optional<int> status;
    switch (how) {
        case Quit::Menu:
            ASSERT_NO_FATAL_FAILURE(chooseFromApplicationMenu(1));
            break;
        case Quit::CtrlQInCallWindow:
            ASSERT_TRUE(focusCallWindow()) << "the call window never took the keyboard";
            xdotool("key ctrl+q");
            break;
        case Quit::Sigterm:
        case Quit::SigtermWhileRinging:
            status = app.stop(SIGTERM);
            break;
    }
    ASSERT_TRUE(waitFor([&] { return org.kamailio.countInLog(ended) > endsBefore; }, 10))
        << org.kamailio.log() << app.log();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(2));
    if (!status) status = app.wait(20);
    EXPECT_EQ(status, 0) << app.log();
    EXPECT_EQ(bindingsOfAlice(), 0u) << org.kamailio.log();
    EXPECT_TRUE(bob.waitForLog(how == Quit::SigtermWhileRinging ? "terminated" : "terminated", 5)) << bob.log();
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitProcessTest,
                         ::testing::Values(Quit::Menu, Quit::CtrlQInCallWindow, Quit::Sigterm,
                                           Quit::SigtermWhileRinging),
                         [](const ::testing::TestParamInfo<Quit>& info) {
                             switch (info.param) {
                                 case Quit::Menu: return std::string("Menu");
                                 case Quit::CtrlQInCallWindow: return std::string("CtrlQInTheCallWindow");
                                 case Quit::Sigterm: return std::string("Sigterm");
                                 case Quit::SigtermWhileRinging: return std::string("SigtermWhileRinging");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace apptest
