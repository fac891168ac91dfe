// A call the registrar refuses, in the running program: alice, signed in
// through kamailio and the test service, calls bob from his conversation
// while bob has no binding; kamailio answers the INVITE with 404 at once,
// and each time the call window is gone within 2 s of it, the user is told
// why in an alert, and the conversation's banner no longer says it is in a
// call.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The conversation's connection banner in its red call state ("In a Voice
// Chat"), sampled along its strip under the navigation bar.
bool showsCallBanner(const ScreenPixels& shot, const std::array<int, 4>& window) {
    int red = 0;
    for (int x = window[0] + 300; x < window[0] + window[2] - 20; x += 10) {
        const plat::Color c = shot.at(x, window[1] + 112);
        if (c.red > 0.9 && c.green < 0.15 && c.blue < 0.15) ++red;
    }
    return red > 10;
}

TEST_F(ProcessTest, ACallToANumberWithoutBindingClosesItsWindowWithinTwoSecondsOfThe404) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(org.kamailio.bindings("7881000002").empty()) << "bob is not signed in";
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const size_t invites = org.kamailio.countInLog("REQ INVITE");
        const size_t menus = occurrences(app.log(), "the conversation's action menu is open");
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(window, window[2] - kActionButtonFromTopRight.first, kActionButtonFromTopRight.second);
            return waitFor([&] { return occurrences(app.log(), "the conversation's action menu is open") > menus; }, 2);
        }, 20)) << app.log();
        xdotool("key Down Return");  // "Voice Call"
        ASSERT_TRUE(waitFor([&] { return org.kamailio.countInLog("REQ INVITE") > invites; }, 10))
            << org.kamailio.log() << app.log();
        // Kamailio refuses the INVITE the moment it reads it.
        const auto refused = std::chrono::steady_clock::now();
        const bool gone = waitFor([&] { return !showsWindowOfSize(600); }, 2);
        const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - refused).count();
        x.screenshot(shots() + "/process-refused-call-" + std::to_string(round) + ".png");
        ASSERT_TRUE(gone) << "the call window stayed " << after << " s after the 404\n" << app.log();
        EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "disconnected: 404") >= size_t(round); }, 5))
            << app.log();
        // The user is told, in an alert: Return on its OK takes it away.
        EXPECT_TRUE(waitFor([&] {
            return occurrences(app.log(), "the call to 7881000002 failed: 404") >= size_t(round);
        }, 5)) << app.log();
        ASSERT_TRUE(shoot("process-refused-call-told-" + std::to_string(round) + ".png"));
        ASSERT_TRUE(dismissAlert("Call failed")) << app.log();
        // The conversation stops saying it is in a call ("Updated", then hidden).
        EXPECT_TRUE(waitFor([&] {
            const auto shot = shoot("process-refused-call-banner.png");
            return shot && !showsCallBanner(*shot, window);
        }, 5)) << "the conversation still shows the call";
    }
    // Without a window manager the keyboard stays with the closed call
    // window: a click gives it back to the main window.
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
