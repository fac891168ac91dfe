// The camera a signed-in user picks in "Select Camera" is the one whose
// pictures reach the far end. Alice's machine has two test cameras, a red
// and a green one, so the dial pad's "Video Call" opens the chooser (the
// engine's devices are the cameras and four that are not); she picks the
// second, green camera and calls bob, a conference engine process of ours
// that answers and tells the colour at the centre of the pictures it
// decodes; a second run picks the first, red camera. Before the video path
// was installed and the stack's first video lines took the account's
// camera, the choice was dropped and bob always saw red.

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/VideoEnginePeer.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The toolbar's dial pad item, in points from the main window's top left
// (left of the meeting-key star), and its 320 x 420 popover: the number
// field near its top, the "Video Call" button second of the four along its
// bottom.
constexpr int kToolbarItemY = 21 + 20;
constexpr int kDialpadItemX = 426 - 48;
constexpr int kNumberFieldX = 160, kNumberFieldY = 35;
constexpr int kVideoCallX = 120, kVideoCallY = 420 - 23;
// The chooser lists the cameras in 50-point rows from its top.
constexpr int kRowX = 100, kRowHeight = 50;
// The V (red-difference) of the pictures' centre: about 212 for the red
// camera, 67 for the green one.
constexpr int kRedAbove = 170, kGreenBelow = 100;

// The V of every picture line of the far end, in order.
std::vector<int> picturesV(const std::string& output) {
    static const std::regex picture("PICTURE n=\\d+ width=\\d+ height=\\d+ y=\\d+ u=\\d+ v=(\\d+)");
    std::vector<int> seen;
    for (std::sregex_iterator it(output.begin(), output.end(), picture), end; it != end; ++it)
        seen.push_back(std::stoi((*it)[1]));
    return seen;
}

class ProcessSelectCameraTest : public ProcessTest {
protected:
    // Alice picks the camera of `row` in the chooser of a video call to bob;
    // the V of the pictures bob decoded once `enough` holds for them (or 40 s passed).
    void callBobWithCamera(int row, const std::function<bool(const std::vector<int>&)>& enough,
                           std::vector<int>& seen) {
        AliceOrganisation org;
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        const testsupport::Baresip::Options bob = org.colleague();
        testsupport::VideoEnginePeer far(LUMORO_VIDEOENGINE_PEER);
        ASSERT_TRUE(far.start({"sip", "--user", bob.user, "--password", bob.password, "--domain", bob.domain,
                               "--registrar", bob.registrar, "--proxy", org.kamailio.proxy("udp"), "--colour",
                               "0x808080", "--seconds", "120"}))
            << far.error();
        ASSERT_TRUE(far.waitForOutput("READY", 20)) << far.output();

        Home home;
        useOrganisation(home, *org.organisation,
                        plat::Value::array(
                            {{{"name", "Red Camera"}, {"pattern", "color=c=0xE02020:size=640x360:rate=15"}},
                             {{"name", "Green Camera"}, {"pattern", "color=c=0x20C040:size=640x360:rate=15"}}}));
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

        const auto main = windowGeometry();
        ASSERT_TRUE(main);
        std::optional<std::array<int, 4>> pad;
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(*main, kDialpadItemX, kToolbarItemY);
            return waitFor([&] { return (pad = shownWindowOfSize(320, 420)).has_value(); }, 2);
        }, 20)) << app.log();
        clickInWindow(*pad, kNumberFieldX, kNumberFieldY);
        xdotool("type --delay 40 '" + bob.user + "'");
        x.screenshot(shots() + "/process-select-camera-dialpad.png");
        std::optional<std::array<int, 4>> chooser;
        ASSERT_TRUE(clickUntilWindowShows(*pad, kVideoCallX, kVideoCallY, "^Select Camera$", chooser)) << app.log();
        x.screenshot(shots() + "/process-select-camera.png");

        ASSERT_TRUE(waitFor([&] {
            clickInWindow(*chooser, kRowX, row * kRowHeight + kRowHeight / 2);
            return far.waitForOutput("INCOMING", 3);
        }, 20)) << far.output() << app.log();
        ASSERT_TRUE(far.waitForOutput("CONFIRMED", 20)) << far.output() << app.log();
        EXPECT_TRUE(waitFor([&] { return enough(seen = picturesV(far.output())); }, 40))
            << (seen.empty() ? std::string("the far end decodes nothing")
                             : "the far end sees V " + std::to_string(seen.back()))
            << "\n" << far.output() << app.log();
        x.screenshot(shots() + "/process-select-camera-call-" + std::to_string(row) + ".png");

        far.interrupt();
        EXPECT_TRUE(far.waitForOutput("DONE", 20)) << far.output();
        EXPECT_EQ(app.stop(), 0) << app.log();
    }
};

TEST_F(ProcessSelectCameraTest, TheCameraPickedInSelectCameraIsTheOneWhosePicturesReachTheFarEnd) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    struct Case {
        int row;
        bool green;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        const auto chosen = [&](const std::vector<int>& v) {
            return v.size() >= 3 && (c.green ? v.back() < kGreenBelow : v.back() > kRedAbove);
        };
        std::vector<int> seen;
        ASSERT_NO_FATAL_FAILURE(callBobWithCamera(c.row, chosen, seen));
        // Never the other camera's colour.
        if (!seen.empty() && c.green) EXPECT_LT(std::ranges::max(seen), kRedAbove);
        if (!seen.empty() && !c.green) EXPECT_GT(std::ranges::min(seen), kGreenBelow);
    }
}

}  // namespace
}  // namespace apptest
