// The main window from the keyboard alone, after a keyboard sign-in: Ctrl+N
// and typed letters find bob in the new-conversation search, Return opens
// his conversation and a text goes; Tab takes the keyboard round the list,
// the conversation, the composer and its buttons with a ring around the
// part that holds it; the arrows open another conversation and bob's again, Return hands
// the keyboard to the composer and a text goes; Ctrl+, opens the
// preferences and Escape closes them.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

TEST_F(JourneyTest, KeysAloneOpenBobsConversationTwiceSendTextsAndCloseThePreferences) {
    testsupport::ChatService& chat = org.chat();
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();

    // Ctrl+N, "Bob", Return: his conversation, with the keyboard in its composer.
    ASSERT_TRUE(waitFor([&] {
        xdotool("key ctrl+n");
        return alice.waitForLog("the new-conversation search has the keyboard", 3);
    }, 20)) << alice.log();
    ASSERT_TRUE(waitFor([&] {
        const auto focused = testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowgeometry 2>/dev/null");
        return focused.status == 0 && focused.output.find("300x500") != std::string::npos;
    }, 10)) << "the popover never took the keyboard";
    xdotool("type --delay 60 'Bob'");
    ASSERT_TRUE(alice.waitForLog("the new-conversation search lists 1 users", 10)) << alice.log();
    const size_t composing = occurrences(alice.log(), "the composer has the keyboard");
    xdotool("key Return");
    ASSERT_TRUE(alice.waitForLog("the new-conversation popover opens the conversation with " + kBob.phone, 10))
        << alice.log();
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "the composer has the keyboard") > composing; }, 20))
        << alice.log();
    ASSERT_TRUE(alice.waitForLog("the conversation screen is in place", 20)) << alice.log();
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
    xdotool("type --delay 40 'by keys'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, kBob.phone).size() == 1; }, 20)) << alice.log();
    EXPECT_EQ(postedTextsTo(chat, kBob.phone).back().text, "by keys");
    ASSERT_TRUE(alice.waitForLog("the dialog list highlights the row of " + kBob.phone, 20)) << alice.log();

    // Tab from the composer: its emoji and voice buttons, then round to the list, which shows its ring.
    for (const std::string next : {"the emoji button", "the voice button", "the list"}) {
        const size_t before = occurrences(alice.log(), "the keyboard is at " + next);
        xdotool("key Tab");
        ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "the keyboard is at " + next) > before; }, 10))
            << next << "\n" << alice.log();
    }
    std::optional<ScreenPixels> shot;
    ASSERT_TRUE(waitFor([&] {
        shot = shoot("journey-keys-list-focus.png");
        return shot && ringPixelsDown(*shot, window[0] + 1, window[1] + 140, window[1] + 400) > 200;
    }, 10)) << "no ring along the list's left edge\n" << alice.log();
    // Shift+Tab back to the conversation's last stop, the voice button: the ring leaves the list.
    xdotool("key shift+Tab");
    ASSERT_TRUE(waitFor([&] {
        shot = shoot("journey-keys-composer-focus.png");
        return shot && ringPixelsDown(*shot, window[0] + 1, window[1] + 140, window[1] + 400) < 20;
    }, 10)) << alice.log();
    xdotool("key Tab");

    // The arrows in the list: the walking group's row and bob's again, each opened; Return: his composer.
    const std::string bobOpened = "conversation with " + kBob.phone + " opened from the list";
    const size_t bobBefore = occurrences(alice.log(), bobOpened);
    const size_t any = occurrences(alice.log(), "opened from the list");
    xdotool("key Down");
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "opened from the list") > any; }, 10)) << alice.log();
    ASSERT_TRUE(alice.waitForLog("the conversation screen is in place", 20));
    const size_t placed = occurrences(alice.log(), "the conversation screen is in place");
    xdotool("key Up");
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), bobOpened) > bobBefore; }, 10)) << alice.log();
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "the conversation screen is in place") > placed; }, 20));
    ASSERT_TRUE(tabTo(alice, "the list")) << alice.log();
    const size_t composerAgain = occurrences(alice.log(), "the keyboard is at the composer");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "the keyboard is at the composer") > composerAgain; }, 10))
        << alice.log();
    xdotool("type --delay 40 'through the list'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, kBob.phone).size() == 2; }, 20)) << alice.log();
    EXPECT_EQ(postedTextsTo(chat, kBob.phone).back().text, "through the list");

    // Ctrl+, opens the preferences; Escape closes them.
    ASSERT_TRUE(waitFor([&] {
        xdotool("key ctrl+comma");
        return alice.waitForLog("the preferences are shown", 3);
    }, 20)) << alice.log();
    ASSERT_TRUE(waitFor([&] { return windowGeometry("^Preferences$").has_value(); }, 10));
    ASSERT_TRUE(waitFor([&] {
        const auto focused = testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null");
        return focused.output.rfind("Preferences", 0) == 0;
    }, 15)) << "the preferences never took the keyboard";
    xdotool("key Escape");
    EXPECT_TRUE(alice.waitForLog("the preferences closed on Escape", 10)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return !windowGeometry("^Preferences$").has_value(); }, 10));
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

// Keys alone, from the login window on: Shift+Tab walks back through its
// fields; in the main window Tab reaches the tab strip, whose arrows and
// Return open the Calls tab, and the toolbar's dial pad, whose number and
// Return place a call that the far end answers; then the Settings tab, and
// the Messages tab's list, where the arrows open bob's conversation and a
// text goes from its composer.
TEST_F(JourneyTest, KeysAloneSignInOpenTheCallsTabPlaceACallOpenTheSettingsAndSendAText) {
    if (!testsupport::Baresip::available()) GTEST_SKIP() << "baresip is not installed";
    testsupport::ChatService& chat = org.chat();
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    ASSERT_TRUE(alice.waitForLog("login window shown")) << alice.log();
    ASSERT_TRUE(waitForKeyboardFocus()) << "the login window never took the keyboard";
    // From the user field back to the password, and back again to the user field.
    xdotool("key shift+Tab");
    xdotool("type --delay 40 '" + kAlice.password + "'");
    xdotool("key shift+Tab");
    xdotool("type --delay 40 '" + kAlice.name + "'");
    shoot("journey-keys-login-filled.png");
    xdotool("key Return");
    ASSERT_TRUE(alice.waitForLog("main window shown", 30)) << "Shift+Tab left the fields\n" << alice.log();
    ASSERT_TRUE(alice.waitForLog(kDirectoryLoaded, 30)) << alice.log();
    // Carol's waiting invitation, which is not this walk's, declined by Escape.
    ASSERT_NO_FATAL_FAILURE(declineThePlanningInvitationByEscape(alice));
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();

    // The tab strip: its mark from Messages to Calls, Return.
    ASSERT_TRUE(tabTo(alice, "the tab strip")) << alice.log();
    xdotool("key Right");
    ASSERT_TRUE(alice.waitForLog("the tab strip's mark is at Calls", 10)) << alice.log();
    // The ring round the Calls cell (the third, two cells' widths in), down its left edge.
    const auto main = windowGeometry();
    ASSERT_TRUE(main);
    const int callsCellLeft = (*main)[0] + 2 * (kMessagesTabX - kContactsTabX) + 1;
    std::optional<ScreenPixels> marked;
    EXPECT_TRUE(waitFor([&] {
        marked = shoot("journey-keys-strip-mark.png");
        return marked && ringPixelsDown(*marked, callsCellLeft, (*main)[1] + (*main)[3] - 56, (*main)[1] + (*main)[3]) > 40;
    }, 10)) << "no mark round the Calls cell";
    xdotool("key Return");
    ASSERT_TRUE(alice.waitForLog("the tab strip selects Calls from the keyboard", 10)) << alice.log();
    ASSERT_TRUE(alice.waitForLog("call history: ", 10)) << alice.log();
    shoot("journey-keys-calls-tab.png");

    // A call from there: the toolbar's dial pad, a number, Return.
    testsupport::Baresip::Options far{.user = "7881000099", .registrar = org.kamailio.registrar("udp"),
                                      .domain = org.kamailio.domain(), .password = org.kamailio.password()};
    testsupport::Baresip farEnd(far);
    ASSERT_TRUE(farEnd.start()) << farEnd.error();
    ASSERT_TRUE(tabTo(alice, "Dailpad")) << alice.log();
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return shownWindowOfSize(kDialpadWidth, kDialpadHeight).has_value(); }, 10)) << alice.log();
    ASSERT_TRUE(waitFor([&] {
        const auto focused = testsupport::focusedGeometryOn(x.display());
        return focused && (*focused)[2] == kDialpadWidth && (*focused)[3] == kDialpadHeight;
    }, 15)) << "the dial pad never took the keyboard";
    xdotool("type --delay 60 '7881000099'");
    xdotool("key Return");
    ASSERT_TRUE(farEnd.waitForLog("Call established", 20)) << farEnd.log() << alice.log();
    ASSERT_TRUE(farEnd.command("hangup"));
    for (const std::string& id : shownWindowIds(x, "--name '^Lumoro Phone$'")) raiseWindow(id);
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();

    // The Settings tab: the strip's mark from Calls to Settings.
    ASSERT_TRUE(tabTo(alice, "the tab strip")) << alice.log();
    xdotool("key Right");
    ASSERT_TRUE(alice.waitForLog("the tab strip's mark is at Settings", 10)) << alice.log();
    xdotool("key space");
    ASSERT_TRUE(alice.waitForLog("account settings shown", 10)) << alice.log();
    shoot("journey-keys-settings-tab.png");

    // Messages, its list, bob's conversation by the arrows, a text.
    ASSERT_TRUE(chat.push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, "hi", "bob-hi")));
    ASSERT_TRUE(waitFor([&] { return storedTextsWith(*home, kBob.phone) == std::vector<std::string>{"hi"}; }, 30));
    xdotool("key Left Left");
    ASSERT_TRUE(alice.waitForLog("the tab strip's mark is at Messages", 10)) << alice.log();
    xdotool("key Return");
    ASSERT_TRUE(alice.waitForLog("the tab strip selects Messages from the keyboard", 10)) << alice.log();
    ASSERT_NO_FATAL_FAILURE(openWithKeysFromTheList(alice, kBob.phone));
    xdotool("type --delay 40 'keys all the way'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, kBob.phone).size() == 1; }, 20)) << alice.log();
    EXPECT_EQ(postedTextsTo(chat, kBob.phone).back().text, "keys all the way");
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
