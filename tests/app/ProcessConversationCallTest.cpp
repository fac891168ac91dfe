// Calls from a conversation of the running program: alice, signed in
// through kamailio and the test service, opens bob's conversation and
// chooses "Voice Call" in its action menu; the INVITE reaches bob's baresip,
// registered through the same kamailio, and the call window opens; the
// conversation's banner reads the in-call text until the call ends, then
// "Connecting.Updated", and hides. A peer
// whose id makes no SIP address gets a refused call: an alert, no window.

#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

using testsupport::occurrences;

// Whether one of the boxes lies within the window.
bool inWindow(const std::vector<ScreenRect>& boxes, const std::array<int, 4>& window) {
    for (const auto& box : boxes)
        if (box.x >= window[0] && box.y >= window[1] && box.x + box.width <= window[0] + window[2] &&
            box.y + box.height <= window[1] + window[3])
            return true;
    return false;
}

TEST_F(ProcessTest, TheVoiceCallItemOfBobsConversationRingsBobAndOpensTheCallWindow) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(waitFor([&] { return !org.kamailio.bindings("7881000002").empty(); }, 30)) << org.kamailio.log();

    std::array<int, 4> window{};
    const std::string bannerOut = "the connection banner leaves the list";
    const size_t outBefore = occurrences(app.log(), bannerOut);
    // Whether the banner has left since the conversation opened.
    auto bannerLeft = [&] { return occurrences(app.log(), bannerOut) > outBefore; };
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));
    // The opened conversation shows "Connecting.Connected" (green) for a second.
    bool connectedShown = false;
    waitFor([&] {
        const auto shot = shoot("process-conversation-banner-opened.png");
        connectedShown = shot && inWindow(shot->boxesOf(129, 211, 110, 100, 10), window);
        return connectedShown || bannerLeft();
    }, 10);
    if (!connectedShown) std::cerr << "the one second of \"Connecting.Connected\" fell between two screenshots\n";
    EXPECT_TRUE(waitFor(bannerLeft, 10)) << app.log();
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("process-conversation-actions.png");
        return shot && !inWindow(shot->boxesOf(129, 211, 110, 100, 10), window);
    }, 10)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, window[2] - kActionButtonFromTopRight.first, kActionButtonFromTopRight.second);
        return app.waitForLog("the conversation's action menu is open", 2);
    }, 20)) << app.log();
    x.screenshot(shots() + "/process-conversation-action-menu.png");
    xdotool("key Down Return");

    ASSERT_TRUE(app.waitForLog("voice call...", 10)) << app.log();
    EXPECT_TRUE(bob.waitForLog("7881000001", 20)) << bob.log() << app.log();
    EXPECT_TRUE(waitFor([&] { return showsWindowOfSize(600); }, 20)) << app.log();
    // While the call lasts the conversation's banner reads the in-call text on red.
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("process-conversation-call-window.png");
        return shot && inWindow(shot->boxesOf(255, 0, 0, 100, 10), window);
    }, 20)) << app.log();
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
    // Bob turned the ringing call down: alice is told, and takes the alert away.
    ASSERT_TRUE(app.waitForLog("the call to 7881000002 failed", 10)) << app.log();
    ASSERT_TRUE(dismissAlert("Call failed")) << app.log();
    // The ended call turns it to "Connecting.Updated" (green), which hides itself.
    EXPECT_TRUE(app.waitForLog("the call screens set the connection banner to state 4", 10)) << app.log();
    bool updatedShown = false;
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("process-conversation-banner-after-call.png");
        if (!shot) return false;
        if (inWindow(shot->boxesOf(129, 211, 110, 100, 10), window)) {
            updatedShown = true;
            shoot("process-conversation-banner-updated.png");
        }
        return !inWindow(shot->boxesOf(255, 0, 0, 100, 10), window) &&
               !inWindow(shot->boxesOf(129, 211, 110, 100, 10), window);
    }, 10)) << app.log();
    if (!updatedShown) std::cerr << "the one second of \"Connecting.Updated\" fell between two screenshots\n";

    // A peer whose id makes no SIP address: the engine refuses the call at
    // once, which is shown, and no call window opens.
    const std::string unreachable = "far\npeer";
    ASSERT_TRUE(org.chat->push("7881000001", pushedText(unreachable, "7881000001", "call me", "far-1")));
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second);
        return app.waitForLog("conversation with " + unreachable + " opened from the list", 2);
    }, 30)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, window[2] - kActionButtonFromTopRight.first, kActionButtonFromTopRight.second);
        return waitFor([&] { return occurrences(app.log(), "the conversation's action menu is open") == 2; }, 2);
    }, 20)) << app.log();
    xdotool("key Down Return");
    ASSERT_TRUE(app.waitForLog("The call to " + unreachable + " could not be placed", 10)) << app.log();
    x.screenshot(shots() + "/process-conversation-refused-call.png");
    EXPECT_FALSE(showsWindowOfSize(600)) << "no live call window";
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
