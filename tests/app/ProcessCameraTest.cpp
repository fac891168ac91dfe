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

#include "CameraPreviewSteps.h"
#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OnvifCamera.h"
#include "testsupport/RtspSource.h"

namespace apptest {
namespace {

using testsupport::runCommand;
using testsupport::waitFor;

std::string cameraEnable(const Home& home, const std::string& url) {
    return storeQuery(home, "SELECT cameraEnable FROM LocalCameraInfoTable WHERE URL = '" + url + "'");
}

// A loopback ONVIF camera (its stream an RTSP source of ours) and alice's
// organisation, with a HOME whose probe reaches the camera.
struct CameraWorld {
    testsupport::RtspSource source{{.width = 640, .height = 360}};
    std::optional<testsupport::OnvifCamera> camera;
    AliceOrganisation org;
    Home home;
};

class CameraTest : public WithCameraPreview<ProcessTest> {
protected:
    // Starts the world and alice's signed-in run, up to the camera's discovery.
    void signInWithCamera(CameraWorld& world, std::optional<AppRun>& app) {
        ASSERT_TRUE(world.source.start()) << world.source.error();
        world.camera.emplace(testsupport::OnvifCamera::Options{.token = "Profile_1", .streamUrl = world.source.url()});
        ASSERT_TRUE(world.camera->start()) << world.camera->error();
        ASSERT_TRUE(world.org.start()) << world.org.kamailio.error();
        plat::Value settings = world.org.organisation->settings();
        settings["control.port"] = 0;
        settings["OnvifProbeTarget"] = world.camera->probeTarget();
        world.home.setting(plat::writeJson(settings));
        app.emplace(LUMORO_APP_PATH, std::vector<std::string>{}, world.home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(world.org, *app));
        // Discovery runs once the agent is set up: the camera is probed and described.
        ASSERT_TRUE(waitFor([&] {
            const auto asked = world.camera->queries();
            return std::find(asked.begin(), asked.end(), "GetStreamUri") != asked.end();
        }, 30)) << app->log();
    }
};

TEST_F(CameraTest, TheLocalCameraItemPreviewsTheDiscoveredCameraAndThePopoverSwitchesItOff) {
    if (!testsupport::Kamailio::available() || !testsupport::RtspSource::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio, the RTSP source or sqlite3 is not installed";
    CameraWorld world;
    std::optional<AppRun> run;
    ASSERT_NO_FATAL_FAILURE(signInWithCamera(world, run));
    AppRun& app = *run;
    const testsupport::RtspSource& source = world.source;
    const Home& home = world.home;
    const auto types = world.camera->probeTypes();
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], "tds:Device");
    EXPECT_EQ(types[1], "dn:NetworkVideoTransmitter");

    // The local-camera item starts the preview of every camera switched on.
    ASSERT_TRUE(startCameraPreview([&](double seconds) {
        return app.waitForLog("onvifUrlAppending = " + source.url(), seconds);
    })) << app.log() << runCommand(x.env() + "xdotool search --onlyvisible --class '.' getwindowgeometry %@ 2>&1").output;
    EXPECT_EQ(cameraEnable(home, source.url()), "1");
    x.screenshot(shots() + "/process-camera-preview.png");
    // The preview's window reports its clicks (beside the main window, which lies over part of it).
    const auto preview = previewWindow();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(waitFor([&] {
        clickAt((*preview)[0] + 100, (*preview)[1] + 400);
        return app.waitForLog("onvif_preview_vid_mouse_down, click inside", 2);
    }, 15)) << app.log();
    // The camera's picture reaches the window.
    ASSERT_TRUE(previewShowsPicture(*preview, "process-camera-preview-picture.png")) << app.log();

    // The switch-camera item's popover lists the camera; its switch turns it off.
    const auto popover = openCameraPopover();
    ASSERT_TRUE(popover) << (x.screenshot(shots() + "/process-camera-no-popover.png"), app.log());
    x.screenshot(shots() + "/process-camera-popover.png");
    ASSERT_TRUE(waitFor([&] {
        clickAt((*popover)[0] + kFirstSwitchX, (*popover)[1] + kFirstSwitchY);
        return waitFor([&] { return cameraEnable(home, source.url()) == "0"; }, 2);
    }, 15)) << app.log();
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM LocalCameraInfoTable"), "1");
    EXPECT_EQ(app.stop(), 0);
}

// A call placed and ended keeps the camera discovery found: the local-camera
// item previews it after the call as before it.
TEST_F(CameraTest, TheCameraIsPreviewedAfterACall) {
    if (!testsupport::Kamailio::available() || !testsupport::RtspSource::available() ||
        !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio, the RTSP source or baresip is not installed";
    CameraWorld world;
    std::optional<AppRun> run;
    ASSERT_NO_FATAL_FAILURE(signInWithCamera(world, run));
    AppRun& app = *run;
    const testsupport::RtspSource& source = world.source;

    testsupport::Baresip::Options answering = world.org.colleague();
    answering.autoAnswer = true;
    testsupport::Baresip bob(answering);
    ASSERT_TRUE(bob.start()) << bob.error();
    const int control = app.controlPort();
    ASSERT_GT(control, 0) << app.log();
    runCommand("curl -s 'http://127.0.0.1:" + std::to_string(control) + "/outbound?dst=7881000002'");
    ASSERT_TRUE(bob.waitForLog("Call established", 20)) << bob.log() << app.log();
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("the camera probe stops for the call; the cameras found stay", 10)) << app.log();

    ASSERT_TRUE(startCameraPreview([&](double seconds) {
        return app.waitForLog("onvifUrlAppending = " + source.url(), seconds);
    })) << app.log();
    const auto preview = previewWindow();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(previewShowsPicture(*preview, "process-camera-preview-after-call.png")) << app.log();
    EXPECT_EQ(app.log().find("No camera was detected"), std::string::npos);
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
