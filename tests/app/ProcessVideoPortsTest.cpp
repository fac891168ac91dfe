// A video call's pictures go through the ports the SIP engine makes for
// it: bob, a conference engine process of ours whose camera is a solid
// orange, calls alice, who is signed in through kamailio and the test
// service, and she answers with video on the prompt. The log shows the
// line's render port made, connected and started and the camera's capture
// port made, connected to its tee and started; bob's orange is on screen in
// the shared video window. Carol calls while bob's call runs: her call takes
// the camera's capture window again, so the test camera is opened once for
// both calls. At the hang-ups the render ports are stopped, disconnected and
// destroyed, and the capture port with the last call.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/VideoEnginePeer.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

TEST_F(ProcessTest, AVideoCallsPicturesGoThroughThePortsTheEngineMakesAndTheCameraOpensOnce) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation,
                    plat::Value::array({{{"name", "Test Camera"}, {"pattern", "color=c=0x2040C0:size=640x360:rate=15"}}}));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    testsupport::VideoEnginePeer bob(LUMORO_VIDEOENGINE_PEER), carol(LUMORO_VIDEOENGINE_PEER);
    ASSERT_NO_FATAL_FAILURE(colleagueCallsAliceWithVideo(org, app, bob, "7881000002"));

    // The port pair of the call, in the order the engine makes them.
    for (const char* step : {"render port made", "render port connected to the stream's decoding",
                             "render port started, running 1", "capture port made", "capture port connected to its tee",
                             "capture port started, running 1", "the stream joined camera"})
        EXPECT_TRUE(app.waitForLog(step, 20)) << step << "\n" << app.log();

    // Bob's orange fills the home layout's tile of the shared window (alice's blue inset top left).
    const auto near = [](const plat::Color& c, int r, int g, int b) {
        return std::abs(int(c.red * 255) - r) < 24 && std::abs(int(c.green * 255) - g) < 24 &&
               std::abs(int(c.blue * 255) - b) < 24;
    };
    std::optional<std::array<int, 4>> video;
    plat::Color seen;
    ASSERT_TRUE(waitFor([&] {
        const auto shown = windowsNamed("Lumoro video");
        if (shown.empty()) return false;
        video = shown.front().geometry;
        const auto shot = shoot("process-video-ports.png");
        if (!shot || (*video)[2] < 100) return false;
        for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, std::pair{0.8, 0.3}, std::pair{0.3, 0.8}}) {
            seen = shot->at((*video)[0] + int((*video)[2] * fx), (*video)[1] + int((*video)[3] * fy));
            if (!near(seen, 0xE0, 0x80, 0x20)) return false;
        }
        return true;
    }, 40)) << "the window shows " << int(seen.red * 255) << "," << int(seen.green * 255) << ","
            << int(seen.blue * 255) << "\n" << app.log();

    // Carol's call takes the camera's capture window again.
    ASSERT_NO_FATAL_FAILURE(colleagueCallsAliceWithVideo(org, app, carol, "7881000003"));
    EXPECT_TRUE(app.waitForLog("create_vid_win: the preview window of camera", 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "render port started, running 1") >= 2; }, 20))
        << app.log();

    carol.interrupt();
    EXPECT_TRUE(carol.waitForOutput("DONE", 20)) << carol.output();
    bob.interrupt();
    EXPECT_TRUE(bob.waitForOutput("DONE", 20)) << bob.output();
    const size_t ports = occurrences(app.log(), "render port made");
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "render port destroyed") == ports; }, 20)) << app.log();
    EXPECT_EQ(occurrences(app.log(), "render port stopped"), ports);
    EXPECT_EQ(occurrences(app.log(), "render port disconnected"), ports);
    EXPECT_TRUE(app.waitForLog("capture port destroyed", 20)) << app.log();
    EXPECT_EQ(occurrences(app.log(), "capture port stopped"), 1u);
    EXPECT_EQ(occurrences(app.log(), "capture port disconnected"), 1u);
    EXPECT_EQ(occurrences(app.log(), "opened for capture"), 1u) << "the camera opened more than once\n" << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
