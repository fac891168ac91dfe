// A video call answered while a video call runs joins the running call
// screen. Bob and then carol, each a conference engine process of ours with
// a camera, call alice, who is signed in through kamailio and the test
// service; she answers both on the prompt. Carol's call is confirmed and
// taken by the screen of bob's call, and no second call window opens.
// Before the prompt posted the further leg, the second call ran with no
// screen at all.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/VideoEnginePeer.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(ProcessTest, AVideoCallAnsweredDuringAVideoCallJoinsTheRunningCallScreen) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation,
                    plat::Value::array({{{"name", "Test Camera"}, {"pattern", "color=c=0x2040C0:size=640x360:rate=15"}}}));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    const auto callWindows = [&] {
        const auto shown = windowGeometries();
        return std::count_if(shown.begin(), shown.end(), [](const auto& g) { return g[2] == 600; });
    };
    testsupport::VideoEnginePeer bob(LUMORO_VIDEOENGINE_PEER), carol(LUMORO_VIDEOENGINE_PEER);
    ASSERT_NO_FATAL_FAILURE(colleagueCallsAliceWithVideo(org, app, bob, "7881000002"));
    ASSERT_TRUE(waitFor([&] { return callWindows() == 1; }, 20)) << app.log();

    ASSERT_NO_FATAL_FAILURE(colleagueCallsAliceWithVideo(org, app, carol, "7881000003"));
    EXPECT_TRUE(app.waitForLog("joins the video call screen of call", 20)) << app.log();
    x.screenshot(shots() + "/process-second-video-call.png");
    // A window of its own would have opened before the leg was taken.
    EXPECT_EQ(callWindows(), 1) << "a second call window opened";
    EXPECT_FALSE(showsWindowOfSize(250, 150)) << "the second prompt stays";

    carol.interrupt();
    bob.interrupt();
    EXPECT_TRUE(bob.waitForOutput("DONE", 20)) << bob.output();
    EXPECT_TRUE(carol.waitForOutput("DONE", 20)) << carol.output();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
