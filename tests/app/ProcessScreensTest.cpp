// The screens a signed-in user reaches in the built program, under its own X
// server, through kamailio and the test service: the settings window from
// the menu's settings command (its change kept across a restart), the calls
// tab after a call with a baresip far end and over 35 stored calls, and a
// meeting joined from the toolbar's meeting-key popover whose far side is a
// conference engine process of ours.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "platform/core/UserDefaults.h"
#include "store/SettingsArchiver.h"
#include "testsupport/Baresip.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestService.h"
#include "testsupport/VideoEnginePeer.h"

namespace apptest {
namespace {

using testsupport::runCommand;
using testsupport::waitFor;

// Where the main window's controls are, in points from the window's top left
// (the menu bar and the toolbar above the content; the tab strip along the
// left pane's bottom).
constexpr int kToolbarY = 21 + 20;
constexpr int kMeetingKeyItemX = 426;  // the star, the last image item before the search field
// A point of the right pane's empty page.
constexpr int kRightPaneX = 680;  // beside the centred settings window
constexpr int kRightPaneY = 400;
// The settings window's video check box of group chats, from the window's top.
constexpr int kSettingsVideoGroupsY = 96;

class ProcessScreensTest : public ProcessTest {
protected:
    fs::path defaultsFile(const Home& home) const { return home.dir / ".config/Lumoro Phone/user-defaults.json"; }

    // A click at a point of the main window, counted from its top left or bottom left.
    void clickMainWindow(int left, int top, bool fromBottom = false) const {
        const auto g = windowGeometry();
        ASSERT_TRUE(g);
        clickAt((*g)[0] + left, fromBottom ? (*g)[1] + (*g)[3] - top : (*g)[1] + top);
    }
    // A shown window of the program of that size (popovers have no title).
    std::optional<std::array<int, 4>> windowOfSize(int width, int height) const {
        for (const std::string& id : shownWindowIds(x, "--class 'lumoro'")) {
            const auto g = testsupport::windowGeometryOf(x.display(), id);
            if (g && (*g)[2] == width && (*g)[3] == height) return g;
        }
        return std::nullopt;
    }
};

TEST_F(ProcessScreensTest, TheSettingsCommandOpensTheSettingsWindowAndItsChangeOutlivesARestart) {
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", "7881000001"}}, {});
    Home home;
    useOrganisation(home, organisation);
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
        // Ctrl+, is the menu's settings command.
        ASSERT_TRUE(waitFor([&] {
            // The main window takes the keyboard; just after the sign-in the
            // X server may not list it as shown yet.
            const auto main = windowGeometry();
            if (!main) return false;
            clickAt((*main)[0] + kRightPaneX, (*main)[1] + kRightPaneY);
            runCommand(x.env() + "xdotool key ctrl+comma");
            return waitFor([&] { return windowGeometry("^Preferences$").has_value(); }, 2);
        }, 20)) << app.log();
        const auto settings = windowGeometry("^Preferences$");
        ASSERT_TRUE(settings);
        EXPECT_EQ((*settings)[2], 480);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        x.screenshot(shots() + "/process-settings-window.png");
        // The video check box of group chats: its first row under the window's toolbar.
        runCommand(x.env() + "xdotool mousemove " + std::to_string((*settings)[0] + 175) + " " +
                   std::to_string((*settings)[1] + kSettingsVideoGroupsY) + " click 1");
        ASSERT_TRUE(waitFor([&] {
            plat::UserDefaults stored(defaultsFile(home));
            lumoro::SettingsArchiver archive(stored, std::make_shared<lumoro::LaunchAtLogin>(home.dir / "autostart"));
            return archive.checkMaskedSetting(lumoro::settings_bit::kAutoVideoGroup);
        }, 10)) << "the click did not reach the check box";
        x.screenshot(shots() + "/process-settings-changed.png");
        clickMainWindow(kRightPaneX, kRightPaneY);
        EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
    }
    AppRun again(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(again.waitForLog("main window shown")) << again.log();
    plat::UserDefaults stored(defaultsFile(home));
    lumoro::SettingsArchiver archive(stored, std::make_shared<lumoro::LaunchAtLogin>(home.dir / "autostart"));
    EXPECT_TRUE(archive.checkMaskedSetting(lumoro::settings_bit::kAutoVideoGroup));
    EXPECT_EQ(archive.mask(), 8856 | lumoro::settings_bit::kAutoVideoGroup);
    EXPECT_EQ(again.stop(), 0);
}

// A colleague's call, answered and ended, is the calls tab's first row; the
// row is the history table's newest. Over 35 stored calls the tab lists 30.
TEST_F(ProcessScreensTest, ACallWithABaresipFarEndLeadsTheCallsTabWhichListsTheNewestThirty) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio, baresip or sqlite3 is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    const testsupport::Kamailio& kamailio = org.kamailio;
    Home home;
    useOrganisation(home, *org.organisation);
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        testsupport::Baresip bob(org.colleague());
        ASSERT_TRUE(bob.start()) << bob.error();
        ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + kamailio.domain()));
        ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
        runCommand(x.env() + "xdotool key Return");
        ASSERT_TRUE(bob.waitForLog("Call established", 20)) << bob.log() << app.log();
        ASSERT_TRUE(bob.command("hangup"));
        ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
        ASSERT_TRUE(waitFor([&] { return !storeQuery(home, "SELECT COUNT(*) FROM HistoryTab").starts_with("0"); }, 10));

        const std::string newest =
            storeQuery(home, "SELECT Partner_Contact || '|' || History_Type FROM HistoryTab ORDER BY Create_Time DESC, ID "
                         "DESC LIMIT 1");
        EXPECT_EQ(newest, "7881000002|0") << "an answered incoming call";
        ASSERT_NO_FATAL_FAILURE(clickMainWindow(kCallsTabX, kTabStripFromBottom, true));
        ASSERT_TRUE(app.waitForLog("call history: 1 rows", 10)) << app.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        x.screenshot(shots() + "/process-calls-tab.png");
        EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
    }

    // 35 more calls of the account, older than the first.
    const std::string owner = storeQuery(home, "SELECT UserId FROM HistoryTab LIMIT 1");
    std::string inserts;
    for (int i = 0; i < 35; ++i)
        inserts += "INSERT INTO HistoryTab (UserId, History_Type, Create_Time, Start_Time, End_Time, "
                   "Partner_Contact, Partner_Name) VALUES (" + owner + ", 1, " +
                   std::to_string(1'700'000'000 + i) + ", 0, 0, '55500" + std::to_string(i) + "', '');";
    storeQuery(home, inserts);
    ASSERT_EQ(storeQuery(home, "SELECT COUNT(*) FROM HistoryTab"), "36");
    AppRun again(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(again.waitForLog("main window shown")) << again.log();
    ASSERT_TRUE(waitFor([&] {
        clickMainWindow(kCallsTabX, kTabStripFromBottom, true);
        return again.log().find("call history: 30 rows") != std::string::npos;
    }, 15)) << again.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.screenshot(shots() + "/process-calls-tab-30.png");
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM HistoryTab"), "36") << "the list changes nothing stored";
    EXPECT_EQ(again.stop(), 0);
}

// The toolbar's meeting-key item opens the panel; its join asks the service
// where the meeting is and calls there with video. The far side is a
// conference engine process of ours registered as that number (its camera a
// solid orange); the call's video runs on the installed engine's streams.
TEST_F(ProcessScreensTest, AMeetingJoinedFromTheKeyPopoverCallsAFarConferenceEngineWithVideo) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", "7881000001"}},
                                                  testsupport::OrganisationRegistrar::of(kamailio));
    // The service answers every join with the host "7000", at the far side's picture size.
    organisation.setMeetingResolution("720p");
    testsupport::VideoEnginePeer far(LUMORO_VIDEOENGINE_PEER);
    ASSERT_TRUE(far.start({"sip", "--user", "7000", "--password", kamailio.password(), "--domain", kamailio.domain(),
                           "--registrar", kamailio.registrar("udp"), "--proxy", kamailio.proxy("udp"), "--colour",
                           "0xE08020", "--seconds", "120"}))
        << far.error();
    ASSERT_TRUE(far.waitForOutput("READY", 20)) << far.output();

    Home home;
    plat::Value settings = organisation.settings();
    settings["control.port"] = 0;
    settings["VideoVirtualCameras"] =
        plat::Value::array({{{"name", "Test Camera"}, {"pattern", "color=c=0x2040C0:size=640x360:rate=15"}}});
    home.setting(plat::writeJson(settings));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
    ASSERT_TRUE(app.waitForLog("conference video engine installed with its window", 10)) << app.log();
    ASSERT_TRUE(waitFor([&] { return kamailio.log().find("from=sip:7881000001@") != std::string::npos; }, 30))
        << kamailio.log();

    std::optional<std::array<int, 4>> popover;
    ASSERT_TRUE(waitFor([&] {
        clickMainWindow(kMeetingKeyItemX, kToolbarY);
        return waitFor([&] { return (popover = windowOfSize(320, 100)).has_value(); }, 2);
    }, 15)) << app.log();
    // The key field across the panel's top.
    clickAt((*popover)[0] + 160, (*popover)[1] + 27);
    runCommand(x.env() + "xdotool type --delay 40 '24680'");
    x.screenshot(shots() + "/process-meeting-key-popover.png");
    runCommand(x.env() + "xdotool key Return");
    ASSERT_TRUE(far.waitForOutput("INCOMING", 20)) << far.output() << app.log();
    ASSERT_TRUE(far.waitForOutput("CONFIRMED", 20)) << far.output() << app.log();

    // The meeting's video line runs on a conference stream of the installed
    // engine, which opens the shared video window for it; the engine sizes and
    // places that window where the call's video goes, and the stack opens no
    // window of its own for the line.
    EXPECT_TRUE(app.waitForLog("create Lumoro video window", 20)) << app.log();
    std::optional<std::array<int, 4>> video;
    const auto videoWindow = [&]() -> std::optional<std::array<int, 4>> {
        const auto shown = windowsNamed("Lumoro video");
        if (shown.empty()) return std::nullopt;
        return shown.front().geometry;
    };
    ASSERT_TRUE(waitFor([&] {
        video = videoWindow();
        return video && (*video)[2] > 100 && (*video)[0] < 1000;
    }, 30)) << (video ? std::to_string((*video)[2]) + "x" + std::to_string((*video)[3]) + " at " +
                            std::to_string((*video)[0]) + "," + std::to_string((*video)[1])
                      : std::string("no video window"))
            << "\n" << app.log();
    EXPECT_TRUE(windowsNamed("Call [0-9]+ (video|slides)").empty()) << "one window shows the call";

    // The far side's orange fills the home layout's tile (the local camera's
    // blue inset in its top-left corner).
    const auto near = [](const plat::Color& c, int r, int g, int b) {
        return std::abs(int(c.red * 255) - r) < 24 && std::abs(int(c.green * 255) - g) < 24 &&
               std::abs(int(c.blue * 255) - b) < 24;
    };
    // Points of the tile right of and below the inset, as fractions of the window.
    const std::array<std::pair<double, double>, 3> tilePoints{{{0.5, 0.5}, {0.8, 0.3}, {0.3, 0.8}}};
    std::optional<ScreenPixels> shot;
    plat::Color seen;
    ASSERT_TRUE(waitFor([&] {
        video = videoWindow();
        shot = shoot("process-meeting-video.png");
        if (!video || !shot) return false;
        for (const auto& [fx, fy] : tilePoints) {
            seen = shot->at((*video)[0] + int((*video)[2] * fx), (*video)[1] + int((*video)[3] * fy));
            if (!near(seen, 0xE0, 0x80, 0x20)) return false;
        }
        return true;
    }, 40)) << "the tile shows " << int(seen.red * 255) << "," << int(seen.green * 255) << "," << int(seen.blue * 255)
            << "\n" << app.log();
    // The local camera's blue is in the inset, the top-left fifth.
    EXPECT_TRUE(near(shot->at((*video)[0] + (*video)[2] / 10, (*video)[1] + (*video)[3] / 10), 0x20, 0x40, 0xC0));

    // Resized and moved by the user, the window draws the picture over its new size.
    const auto named = windowsNamed("Lumoro video");
    ASSERT_FALSE(named.empty());
    runCommand(x.env() + "xdotool windowsize " + named.front().id + " 640 360 windowmove " + named.front().id + " 300 200");
    ASSERT_TRUE(waitFor([&] {
        video = videoWindow();
        shot = shoot("process-meeting-video-resized.png");
        if (!video || !shot || (*video)[2] != 640) return false;
        for (const auto& [fx, fy] : tilePoints) {
            seen = shot->at((*video)[0] + int((*video)[2] * fx), (*video)[1] + int((*video)[3] * fy));
            if (!near(seen, 0xE0, 0x80, 0x20)) return false;
        }
        return near(shot->at((*video)[0] + (*video)[2] / 10, (*video)[1] + (*video)[3] / 10), 0x20, 0x40, 0xC0);
    }, 30)) << "the resized window shows " << int(seen.red * 255) << "," << int(seen.green * 255) << ","
            << int(seen.blue * 255) << "\n" << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
