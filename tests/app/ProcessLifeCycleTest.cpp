// The built program's life cycle through kamailio, baresip and the test
// service: signing in again after Log Out, round after round; quitting with
// a call up (the menu's Quit, Ctrl+Q in the call window, SIGTERM, and
// SIGTERM while the call still rings), which hangs the call up and
// un-registers before the process ends; and the agent status chosen in the
// toolbar's menu.

#include <algorithm>
#include <chrono>
#include <sstream>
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

// The status button in the toolbar, from the main window's top left.
constexpr int kStatusButtonX = 150;
constexpr int kStatusButtonY = 21 + 20;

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
            for (const std::string& id : shownWindowIds(x, "--name '^Lumoro Phone$'")) {
                const auto g = testsupport::windowGeometryOf(x.display(), id);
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

// The status button in the toolbar, then the middle of the three rows of the
// menu its popover shows ("On Break"): the status service holds the choice,
// and its answer is what the toolbar and the control interface show.
TEST_F(LifeCycleProcessTest, OnBreakFromTheStatusMenuIsSentAndShown) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog(R"(dict = {"status":"Available"})")) << app.log();
    std::string mainId;
    const auto window = largestWindow(&mainId);
    ASSERT_TRUE(window);
    std::string before;
    for (const std::string& id : shownWindowIds(x, "--class '.'")) before += id + "\n";
    std::optional<std::array<int, 4>> popover;
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kStatusButtonX, kStatusButtonY);
        return waitFor([&] {
            for (const std::string& id : shownWindowIds(x, "--class '.'")) {
                if (before.find(id) != std::string::npos) continue;
                const auto g = testsupport::windowGeometryOf(x.display(), id);
                if (g && (*g)[3] >= 3 * 36) popover = g;
            }
            return popover.has_value();
        }, 2);
    }, 15)) << "the status menu never opened\n" << app.log();
    x.screenshot(shots() + "/process-agent-status-menu.png");  // the dots show the three entries
    clickAt((*popover)[0] + (*popover)[2] / 2, (*popover)[1] + (*popover)[3] / 2);
    ASSERT_TRUE(waitFor([&] { return org.organisation->agentStatusOf(kAlice) == "On Break"; }, 10)) << app.log();
    ASSERT_TRUE(app.waitForLog(R"(dict = {"status":"On Break"})")) << app.log();
    // The control interface names the break as "/rest" does.
    const int control = app.controlPort();
    ASSERT_GT(control, 0) << app.log();
    EXPECT_EQ(controlAnswer(control, "/agentStatus?"), R"({"header":300,"value":"Stop","code":0})");
    // The status item shows the orange dot of "On Break", the green one no more.
    const std::array<int, 4> statusItem{(*window)[0] + kStatusButtonX - 60, (*window)[1] + kStatusButtonY - 15, 120,
                                        30};
    const auto orange = [](double r, double g, double b) { return r > 220 && g > 140 && g < 180 && b < 80; };
    const auto green = [](double r, double g, double b) { return r < 80 && g > 160 && b > 90 && b < 140; };
    std::optional<ScreenPixels> shot;
    EXPECT_TRUE(waitFor([&] {
        shot = shoot("process-agent-status-on-break.png");
        return shot && areaOf(*shot, statusItem, orange).count > 20 && areaOf(*shot, statusItem, green).count == 0;
    }, 10)) << "the toolbar does not show On Break's dot";
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// How a test ends the program while its call is up or ringing.
// Ringing: alice's call to bob, or bob's at alice's prompt.
enum class Quit { Menu, CtrlQInCallWindow, Sigterm, SigtermWhileRinging, SigtermWhileThePromptRings };

class QuitProcessTest : public LifeCycleProcessTest, public ::testing::WithParamInterface<Quit> {};

// Quitting with a call: the far end hears the BYE (while alice's call rings,
// the CANCEL; while bob's rings at her prompt, the refusal) within 2 s, the
// registrar holds no contact of alice afterwards and the program ends with
// status 0.
TEST_P(QuitProcessTest, HangsUpAndUnregistersBeforeTheProcessEnds) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(waitFor([&] { return bindingsOfAlice() == 1; }, 30)) << org.kamailio.log();
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();

    const Quit how = GetParam();
    std::string ended = "REQ BYE";
    if (how == Quit::SigtermWhileRinging) {
        const int control = app.controlPort();
        ASSERT_GT(control, 0) << app.log();
        controlAnswer(control, "/outbound?dst=7881000002");
        ASSERT_TRUE(bob.waitForLog("Incoming call", 20)) << bob.log() << app.log();
        ended = "REQ CANCEL";
    } else if (how == Quit::SigtermWhileThePromptRings) {
        ASSERT_TRUE(bob.command("dial", std::string("sip:") + kAlice + "@" + org.kamailio.domain()));
        ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
        ended = "INVITE]";  // the final answer to the INVITE, as kamailio relays it
    } else {
        ASSERT_NO_FATAL_FAILURE(bobCallsAndAliceAnswers(bob, app));
    }
    const size_t endsBefore = org.kamailio.countInLog(ended);

    const auto asked = Clock::now();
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
        case Quit::SigtermWhileThePromptRings:
            app.signal(SIGTERM);
            break;
    }
    // baresip's line for the BYE or the CANCEL it answered.
    ASSERT_TRUE(bob.waitForLog("session closed", 10)) << bob.log() << app.log();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(2));
    EXPECT_GT(org.kamailio.countInLog(ended), endsBefore) << org.kamailio.log();
    EXPECT_EQ(app.wait(20), 0) << app.log();
    EXPECT_EQ(bindingsOfAlice(), 0u) << org.kamailio.log();
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitProcessTest,
                         ::testing::Values(Quit::Menu, Quit::CtrlQInCallWindow, Quit::Sigterm,
                                           Quit::SigtermWhileRinging, Quit::SigtermWhileThePromptRings),
                         [](const ::testing::TestParamInfo<Quit>& info) {
                             switch (info.param) {
                                 case Quit::Menu: return std::string("Menu");
                                 case Quit::CtrlQInCallWindow: return std::string("CtrlQInTheCallWindow");
                                 case Quit::Sigterm: return std::string("Sigterm");
                                 case Quit::SigtermWhileRinging: return std::string("SigtermWhileRinging");
                                 case Quit::SigtermWhileThePromptRings: return std::string("SigtermWhileThePromptRings");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace apptest
