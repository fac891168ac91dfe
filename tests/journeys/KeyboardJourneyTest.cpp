// The main window from the keyboard alone, after a keyboard sign-in: Ctrl+N
// and typed letters find bob in the new-conversation search, Return opens
// his conversation and a text goes; Tab takes the keyboard round the list,
// the conversation and the composer with a ring around the part that holds
// it; the arrows open another conversation and bob's again, Return hands
// the keyboard to the composer and a text goes; Ctrl+, opens the
// preferences and Escape closes them.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The ring's colour, the selection blue.
bool isRing(const plat::Color& c) {
    return std::abs(c.red * 255 - 29) < 12 && std::abs(c.green * 255 - 128) < 12 && std::abs(c.blue * 255 - 204) < 12;
}

// Ring pixels down one column of the screen, from `top` to `bottom`.
int ringPixelsDown(const ScreenPixels& shot, int x, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) count += isRing(shot.at(x, y)) ? 1 : 0;
    return count;
}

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

    // Tab from the composer: round to the list, which shows its ring.
    const size_t atList = occurrences(alice.log(), "the keyboard is at the list");
    xdotool("key Tab");
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "the keyboard is at the list") > atList; }, 10))
        << alice.log();
    std::optional<ScreenPixels> shot;
    ASSERT_TRUE(waitFor([&] {
        shot = shoot("journey-keys-list-focus.png");
        return shot && ringPixelsDown(*shot, window[0] + 1, window[1] + 140, window[1] + 400) > 200;
    }, 10)) << "no ring along the list's left edge\n" << alice.log();
    // Shift+Tab back to the composer: the ring leaves the list.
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
    const size_t listAgain = occurrences(alice.log(), "the keyboard is at the list");
    xdotool("key Tab");
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "the keyboard is at the list") > listAgain; }, 10))
        << alice.log();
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

}  // namespace
}  // namespace apptest
