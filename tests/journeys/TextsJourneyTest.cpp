// F3: texts both ways between two signed-in clients on the demo's
// organisation. Alice finds bob in her contacts and writes to him; bob, on
// his own screen with another conversation open, has it counted on his
// unread badge until he opens her conversation from his list; his answer
// reaches her while she has their conversation open, where it is read at
// once: no badge, nothing unread in her store.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

class TextsJourneyTest : public JourneyTest {
protected:
    // The unread badge of the main window on that screen, from a fresh shot.
    static std::optional<ColourArea> badgeOn(testsupport::Xvfb& screen, const std::array<int, 4>& window,
                                            const std::string& shot) {
        const std::string file = screenshotFolder().string() + "/" + shot;
        if (!screen.screenshot(file)) return std::nullopt;
        const auto pixels = ScreenPixels::load(file);
        if (!pixels) return std::nullopt;
        return unreadBadge(*pixels, window);
    }
    static std::string unreadWith(const Home& home, const std::string& partner) {
        return storeQuery(home, "select Has_Read from MessageSummaryTab where Partner_Contact = '" + partner + "'");
    }
};

// A badge as the eye sees one: a red capsule of more than a hundred pixels.
constexpr int kBadgeShown = 100;

TEST_F(TextsJourneyTest, TextsGoBothWaysTheBadgeCountsTheUnreadAndTheOpenConversationReadsAtOnce) {
    testsupport::ChatService& chat = org.chat();
    UserScreen bobScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    std::array<int, 4> bobWindow{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectoryOn(bobScreen, bob, kBob, bobWindow));
    // Bob reads the walking group's greeting: his badge is clear before alice writes.
    ASSERT_TRUE(openConversationOn(bobScreen, bob, bobWindow, demo::kWalkGroupId)) << bob.log();
    ASSERT_TRUE(waitFor([&] {
        const auto badge = badgeOn(bobScreen, bobWindow, "journey-texts-bob-clear.png");
        return badge && badge->count == 0;
    }, 20)) << bob.log();

    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    // She reads the greeting too, so that her badge is clear.
    ASSERT_TRUE(openConversation(alice, window, demo::kWalkGroupId)) << alice.log();
    ASSERT_TRUE(openFromContactsOn(x, alice, window, kBob.phone)) << alice.log();
    xdotool("type --delay 40 'Lunch at one?'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, kBob.phone).size() == 1; }, 20)) << alice.log();
    EXPECT_EQ(postedTextsTo(chat, kBob.phone).front().text, "Lunch at one?");

    // It reaches bob, unread, and his badge shows it.
    ASSERT_TRUE(waitFor([&] { return storedTextsWith(*bobHome, kAlice.phone) == std::vector<std::string>{"Lunch at one?"}; },
                        20))
        << bob.log();
    EXPECT_TRUE(waitFor([&] { return unreadWith(*bobHome, kAlice.phone) == "1"; }, 20)) << bob.log();
    std::optional<ColourArea> unread;
    EXPECT_TRUE(waitFor([&] {
        unread = badgeOn(bobScreen, bobWindow, "journey-texts-bob-unread.png");
        return unread && unread->count > kBadgeShown;
    }, 20)) << bob.log();

    // Opened from his list, it is read: the badge goes.
    ASSERT_TRUE(openConversationOn(bobScreen, bob, bobWindow, kAlice.phone)) << bob.log();
    EXPECT_TRUE(waitFor([&] { return unreadWith(*bobHome, kAlice.phone) == "0"; }, 20)) << bob.log();
    EXPECT_TRUE(waitFor([&] {
        const auto badge = badgeOn(bobScreen, bobWindow, "journey-texts-bob-read.png");
        return badge && badge->count == 0;
    }, 20)) << bob.log();

    // His answer arrives in her open conversation and is read there at once.
    ASSERT_TRUE(bob.waitForLog("the composer has the keyboard", 20)) << bob.log();
    testsupport::runCommand(bobScreen.env() + "xdotool type --delay 40 'Yes, at the corner'");
    testsupport::runCommand(bobScreen.env() + "xdotool key Return");
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, kAlice.phone).size() == 1; }, 20)) << bob.log();
    ASSERT_TRUE(waitFor([&] {
        return storedTextsWith(*aliceHome, kBob.phone) == std::vector<std::string>{"Lunch at one?", "Yes, at the corner"};
    }, 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return unreadWith(*aliceHome, kBob.phone) == "0"; }, 20))
        << unreadWith(*aliceHome, kBob.phone) << "\n" << alice.log();
    const auto settled = shootSettled("journey-texts-alice-read.png");
    ASSERT_TRUE(settled);
    EXPECT_EQ(unreadBadge(*settled, window).count, 0) << "no badge for a text read where it arrived";

    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

}  // namespace
}  // namespace apptest
