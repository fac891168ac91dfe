// F24: the agent status as an agent sets it from the toolbar. "On Break"
// chosen in the status menu is what the status service keeps: the toolbar
// shows its dot, and still after the menu is opened again and after the
// client restarts. A Log Out tells the service "Logged Out"; the next
// sign-in finds it there and tells the service she is available again, so a
// signed-in agent is never shown logged out; the control interface's
// "/agentStatus" says what the toolbar shows, at every sign-in and after each choice. After five rounds of Log Out and sign-in the toolbar
// holds its four round buttons once each, the dot beside its title.

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::runCommand;
using testsupport::waitFor;

// From the main window's top left: the status button in the toolbar, and the
// application menu's title in the menu bar (its entries end with Log Out, Quit).
constexpr int kStatusButtonX = 150, kStatusButtonY = kToolbarY;
constexpr int kApplicationMenuX = 25, kApplicationMenuY = 10;
// The dots' colours: "Available" green, "On Break" orange, "Logged Out" red; the toolbar's round buttons.
constexpr int kGreen[] = {60, 179, 113}, kOrange[] = {240, 160, 48}, kRed[] = {224, 75, 75}, kButton[] = {33, 107, 141};

class AgentStatusJourneyTest : public JourneyTest {
protected:
    // The toolbar's band of the main window, on the screen.
    static ScreenRect toolbarOf(const std::array<int, 4>& window) {
        return {window[0], window[1] + kToolbarY - 18, window[2], 36};
    }
    // The boxes of exactly that colour inside the band.
    static std::vector<ScreenRect> boxesIn(const ScreenPixels& shot, const ScreenRect& band, const int (&rgb)[3],
                                           int side) {
        return shot.boxesOfIn(band, rgb[0], rgb[1], rgb[2], side, side);
    }
    // Waits until the toolbar shows a dot of that colour; the last screenshot.
    bool showsDot(const std::array<int, 4>& window, const int (&rgb)[3], const std::string& shotName) {
        return waitFor([&] {
            const auto shot = shoot(shotName);
            return shot && !boxesIn(*shot, toolbarOf(window), rgb, 6).empty();
        }, 15);
    }
    // Opens the status menu; its geometry.
    std::optional<std::array<int, 4>> openStatusMenu(const std::array<int, 4>& window) {
        std::optional<std::array<int, 4>> menu;
        std::string before;
        for (const std::string& id : shownWindowIds(x, "--class '.'")) before += id + "\n";
        waitFor([&] {
            clickInWindow(window, kStatusButtonX, kStatusButtonY);
            return waitFor([&] {
                for (const std::string& id : shownWindowIds(x, "--class '.'")) {
                    if (before.find(id) != std::string::npos) continue;
                    const auto g = testsupport::windowGeometryOf(x.display(), id);
                    if (g && (*g)[3] >= 3 * 36) menu = g;
                }
                return menu.has_value();
            }, 2);
        }, 15);
        return menu;
    }
    // What the control interface's "/agentStatus" answers (its reply is UTF-16 text).
    static std::string controlStatus(const AppRun& app) {
        return runCommand("curl -s 'http://127.0.0.1:" + std::to_string(app.controlPort()) +
                          "/agentStatus?' | iconv -f UTF-16 -t UTF-8")
            .output;
    }
    bool controlSays(const AppRun& app, const std::string& status) {
        return waitFor([&] { return controlStatus(app).find(status) != std::string::npos; }, 15);
    }
    // Log Out from the application menu (the entry above Quit), then the
    // password again in the login window, which keeps the user, and Return
    // or (`byClick`) a click on the login button.
    void logOutAndSignInAgain(AppRun& app, bool byClick) {
        ASSERT_NO_FATAL_FAILURE(logOut(app));
        ASSERT_TRUE(waitFor([&] { return org.organisation->agentStatusOf(kAlice.phone) == "Logged Out"; }, 10));
        if (!byClick) {
            ASSERT_NO_FATAL_FAILURE(signInAgain(app, kAlice));
            return;
        }
        const size_t mainShown = testsupport::occurrences(app.log(), "main window shown");
        ASSERT_TRUE(waitForKeyboardFocus()) << app.log();
        const auto login = windowGeometry();
        ASSERT_TRUE(login);
        xdotool("key Tab");
        xdotool("type --delay 40 '" + kAlice.password + "'");
        clickInWindow(*login, ((*login)[2] - kLoginPanelWidth) / 2 + kLoginButton.first,
                      ((*login)[3] - kLoginPanelHeight) / 2 + kLoginButton.second);
        ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), "main window shown") > mainShown; }, 30))
            << app.log();
    }
    // The login window's login button, from its panel's top left.
    static constexpr std::pair<int, int> kLoginButton{250, 255};
};

TEST_F(AgentStatusJourneyTest, OnBreakIsKeptAsTheServiceKeepsItAndTheToolbarStaysWhole) {
    const auto home = homeFor();
    auto app = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(*app, kAlice, window));

    auto menu = openStatusMenu(window);
    ASSERT_TRUE(menu) << "the status menu never opened\n" << app->log();
    ASSERT_TRUE(shoot("journey-agent-status-menu.png"));
    clickAt((*menu)[0] + (*menu)[2] / 2, (*menu)[1] + (*menu)[3] / 2);  // "On Break", the middle entry
    ASSERT_TRUE(waitFor([&] { return org.organisation->agentStatusOf(kAlice.phone) == "On Break"; }, 10)) << app->log();
    EXPECT_TRUE(showsDot(window, kOrange, "journey-agent-status-on-break.png")) << "no On Break dot";
    EXPECT_TRUE(controlSays(*app, "Stop")) << controlStatus(*app);

    // Opened again and left without a choice (the pointer moves off it and it closes): still on break.
    const auto reopened = openStatusMenu(window);
    ASSERT_TRUE(reopened) << app->log();
    xdotool("mousemove " + std::to_string(window[0] + window[2] - 100) + " " + std::to_string(window[1] + window[3] / 2));
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize((*reopened)[2], (*reopened)[3]); }, 10)) << "the menu stays open";
    EXPECT_TRUE(showsDot(window, kOrange, "journey-agent-status-reopened.png"));
    EXPECT_EQ(org.organisation->agentStatusOf(kAlice.phone), "On Break");

    // Five rounds of Log Out and sign-in (Return, or a click on the login
    // button every second round): the service is told "Logged Out" each
    // time, and each sign-in makes her available again there, which
    // the toolbar and the control interface show; its buttons stay four.
    for (size_t round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const size_t shownAvailable = testsupport::occurrences(app->log(), "the toolbar shows the agent status \"Available\"");
        ASSERT_NO_FATAL_FAILURE(logOutAndSignInAgain(*app, round % 2 == 0));
        const auto again = windowGeometry();
        ASSERT_TRUE(again);
        window = *again;
        EXPECT_TRUE(waitFor([&] { return org.organisation->agentStatusOf(kAlice.phone) == "Available"; }, 15))
            << org.organisation->agentStatusOf(kAlice.phone);
        EXPECT_TRUE(waitFor([&] {
            return testsupport::occurrences(app->log(), "the toolbar shows the agent status \"Available\"") > shownAvailable;
        }, 15)) << app->log();
        EXPECT_TRUE(showsDot(window, kGreen, "journey-agent-status-signed-in-again.png")) << "no Available dot";
        const auto signedIn = shoot("journey-agent-status-signed-in-again.png");
        ASSERT_TRUE(signedIn);
        EXPECT_TRUE(boxesIn(*signedIn, toolbarOf(window), kRed, 6).empty()) << "a Logged Out dot while signed in";
        EXPECT_TRUE(controlSays(*app, "IDLE")) << controlStatus(*app);
        EXPECT_EQ(app->log().find("the toolbar shows the agent status \"Logged Out\""), std::string::npos) << app->log();
    }
    std::optional<ScreenPixels> shot;
    ASSERT_TRUE(waitFor([&] { return (shot = shoot("journey-agent-status-toolbar.png")).has_value(); }, 10));
    EXPECT_EQ(boxesIn(*shot, toolbarOf(window), kButton, 20).size(), 4u) << "the toolbar's round buttons";

    // On break again, then the client quits and starts with the stored account.
    menu = openStatusMenu(window);
    ASSERT_TRUE(menu) << app->log();
    clickAt((*menu)[0] + (*menu)[2] / 2, (*menu)[1] + (*menu)[3] / 2);
    ASSERT_TRUE(waitFor([&] { return org.organisation->agentStatusOf(kAlice.phone) == "On Break"; }, 10));
    EXPECT_EQ(app->stop(SIGTERM), 0) << app->log();
    app = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *home, x.display());
    ASSERT_TRUE(app->waitForLog("main window shown", 60)) << app->log();
    ASSERT_TRUE(app->waitForLog(R"(dict = {"status":"On Break"})", 30)) << app->log();
    const auto restarted = windowGeometry();
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(showsDot(*restarted, kOrange, "journey-agent-status-restarted.png")) << "no On Break dot after the restart";
    EXPECT_TRUE(controlSays(*app, "Stop")) << "the control interface after the restart: " << controlStatus(*app);
    EXPECT_EQ(app->stop(SIGTERM), 0) << app->log();
}

}  // namespace
}  // namespace apptest
