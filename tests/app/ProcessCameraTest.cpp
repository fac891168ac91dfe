// The network cameras a signed-in user reaches in the built program, under
// its own X server, through kamailio and the test service: discovery finds
// a loopback ONVIF camera (its stream an RTSP source of ours) once the agent
// is set up, the toolbar's local-camera item opens the camera preview and
// keeps the camera switched on in the store, and the switch-camera item's
// popover turns it off.

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OnvifCamera.h"
#include "testsupport/RtspSource.h"

namespace apptest {
namespace {

using testsupport::runCommand;
using testsupport::waitFor;

// The toolbar's items, in points from the main window's top left: the
// local-camera item left of the dial pad and the star, and the switch-camera
// item the running preview adds after the avatar.
constexpr int kToolbarItemY = 21 + 20;
constexpr int kToolbarItemWidth = 48;
constexpr int kLocalCameraItemX = 378 - 2 * kToolbarItemWidth;
constexpr int kSwitchCameraItemX = 2 * kToolbarItemWidth;
constexpr int kPreviewWidth = 1408;
constexpr int kPreviewHeight = 792;
// The first row's switch in the 320 x 230 popover.
constexpr int kFirstSwitchX = 320 - 20 - 15;
constexpr int kFirstSwitchY = 80 + 10 + 15;

// A shown window of that size, of any class (the preview is the engine's
// window, whose UTF-8 title xdotool's name search misses).
std::string cameraEnable(const Home& home, const std::string& url) {
    return storeQuery(home, "SELECT cameraEnable FROM LocalCameraInfoTable WHERE URL = '" + url + "'");
}

TEST_F(ProcessTest, TheLocalCameraItemPreviewsTheDiscoveredCameraAndThePopoverSwitchesItOff) {
    const auto windowOfSize = [&](int width, int height) { return shownWindowOfSize(width, height); };
    const auto clickMainWindow = [&](int left, int top) {
        const auto g = windowGeometry();
        if (g) clickAt((*g)[0] + left, (*g)[1] + top);
    };
    if (!testsupport::Kamailio::available() || !testsupport::RtspSource::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio, the RTSP source or sqlite3 is not installed";
    testsupport::RtspSource source({.width = 640, .height = 360});
    ASSERT_TRUE(source.start()) << source.error();
    testsupport::OnvifCamera camera({.token = "Profile_1", .streamUrl = source.url()});
    ASSERT_TRUE(camera.start()) << camera.error();
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    plat::Value settings = org.organisation->settings();
    settings["control.port"] = 0;
    settings["OnvifProbeTarget"] = camera.probeTarget();
    home.setting(plat::writeJson(settings));

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    // Discovery runs once the agent is set up: the camera is probed and described.
    ASSERT_TRUE(waitFor([&] {
        const auto asked = camera.queries();
        return std::find(asked.begin(), asked.end(), "GetStreamUri") != asked.end();
    }, 30)) << app.log();
    const auto types = camera.probeTypes();
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], "tds:Device");
    EXPECT_EQ(types[1], "dn:NetworkVideoTransmitter");

    // The local-camera item starts the preview of every camera switched on.
    ASSERT_TRUE(waitFor([&] {
        clickMainWindow(kLocalCameraItemX, kToolbarItemY);
        return app.waitForLog("onvifUrlAppending = " + source.url(), 3);
    }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return windowOfSize(kPreviewWidth, kPreviewHeight).has_value(); }, 20))
        << runCommand(x.env() + "xdotool search --onlyvisible --class '.' getwindowgeometry %@ 2>&1").output;
    EXPECT_EQ(cameraEnable(home, source.url()), "1");
    x.screenshot(shots() + "/process-camera-preview.png");
    // The preview's window reports its clicks (beside the main window, which lies over part of it).
    const auto preview = windowOfSize(kPreviewWidth, kPreviewHeight);
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitFor([&] {
        clickAt((*preview)[0] + 100, (*preview)[1] + 400);
        return app.waitForLog("onvif_preview_vid_mouse_down, click inside", 2);
    }, 15)) << app.log();
    // The camera's picture reaches the window (outside the main window, which may lie over it).
    const auto mainWindow = windowGeometry();
    ASSERT_TRUE(mainWindow);
    const auto underMain = [&](int px, int py) {
        return px >= (*mainWindow)[0] && px < (*mainWindow)[0] + (*mainWindow)[2] && py >= (*mainWindow)[1] - 30 &&
               py < (*mainWindow)[1] + (*mainWindow)[3];
    };
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-camera-preview-picture.png");
        if (!shot) return false;
        // The test picture is a ball moving over black: some point of the window's shown part is lit.
        for (int y = (*preview)[1] + 20; y < std::min(shot->height(), (*preview)[1] + kPreviewHeight); y += 10)
            for (int x0 = (*preview)[0]; x0 < std::min(shot->width(), (*preview)[0] + kPreviewWidth); x0 += 10) {
                if (underMain(x0, y)) continue;
                const plat::Color seen = shot->at(x0, y);
                if (seen.red + seen.green + seen.blue > 1.5) return true;
            }
        return false;
    }, 20)) << app.log();

    // The switch-camera item's popover lists the camera; its switch turns it off.
    const auto main = windowGeometry();
    ASSERT_TRUE(main);
    std::optional<std::array<int, 4>> popover;
    ASSERT_TRUE(waitFor([&] {
        // The preview's window lies over the toolbar: the main window comes to the front first.
        runCommand(x.env() + "xdotool search --onlyvisible --name '^Lumoro Phone$' windowraise 2>/dev/null");
        clickMainWindow(kSwitchCameraItemX, kToolbarItemY);
        return waitFor([&] { return (popover = windowOfSize(320, 230)).has_value(); }, 2);
    }, 20)) << (x.screenshot(shots() + "/process-camera-no-popover.png"), app.log());
    x.screenshot(shots() + "/process-camera-popover.png");
    ASSERT_TRUE(waitFor([&] {
        clickAt((*popover)[0] + kFirstSwitchX, (*popover)[1] + kFirstSwitchY);
        return waitFor([&] { return cameraEnable(home, source.url()) == "0"; }, 2);
    }, 15)) << app.log();
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM LocalCameraInfoTable"), "1");
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace
}  // namespace apptest
