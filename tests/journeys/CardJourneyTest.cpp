// F26: a card between two signed-in clients on the demo's organisation. Bob
// writes to alice first; alice opens his conversation, then her own page
// (View > My Profile), Share Contact, and bob's row in the panel: her card
// (her name and number) goes into their conversation. It reaches bob's
// client, where it shows in her open conversation, is kept in his store,
// and his list names the conversation by her name.

#include <regex>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The View menu's title, from the main window's top left; its first entry is My Profile.
constexpr int kViewTitleX = 159, kViewTitleY = 9;
// The own page's Share Contact row (its second), from the main window's top left.
constexpr int kShareRowX = 550, kShareRowY = 277;

TEST_F(JourneyTest, F26AlicesCardSharedFromHerPageReachesBobsConversationAndHisStore) {
    testsupport::ChatService& chat = org.chat();
    UserScreen bobScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    std::array<int, 4> bobWindow{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectoryOn(bobScreen, bob, kBob, bobWindow));

    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));

    // Bob writes first, from his contacts.
    ASSERT_TRUE(openFromContactsOn(bobScreen, bob, bobWindow, kAlice.phone)) << bob.log();
    testsupport::runCommand(bobScreen.env() + "xdotool type --delay 40 'my card?'");
    testsupport::runCommand(bobScreen.env() + "xdotool key Return");
    ASSERT_TRUE(waitFor([&] { return storedTextsWith(*aliceHome, kBob.phone).size() == 1; }, 30)) << alice.log();
    ASSERT_TRUE(openConversation(alice, window, kBob.phone)) << alice.log();

    // Her own page, from the View menu.
    std::string user;
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kViewTitleX, kViewTitleY);
        xdotool("key Down Return");
        return waitFor([&] {
            const std::string log = alice.log();
            std::smatch page;
            if (!std::regex_search(log, page, std::regex("the page of user ([0-9]+) is shown"))) return false;
            user = page[1].str();
            return true;
        }, 3);
    }, 20)) << alice.log();
    // The page slides in: its rows take clicks once it stands drawn.
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("journey-f26-alices-page.png");
        return shot && shot->textContrast({window[0] + 300, window[1] + 160, window[2] - 320, 260}) > 3;
    }, 20));
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kShareRowX, kShareRowY);
        return alice.waitForLog("the share panel is shown for user " + user, 2);
    }, 20)) << alice.log();
    EXPECT_TRUE(shootSettled("journey-f26-share-panel.png"));
    const auto bobsRow = loggedRowOf(alice.log(), "Bob Builder");
    ASSERT_TRUE(bobsRow) << alice.log();
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second + *bobsRow * kConversationRowHeight);
    ASSERT_TRUE(alice.waitForLog("the contact card of user " + user + " is sent", 20)) << alice.log();
    const std::string card = "Alice Able\n" + kAlice.phone;
    std::vector<PostedText> posted;
    EXPECT_TRUE(waitFor([&] { return !(posted = postedTextsTo(chat, kBob.phone)).empty(); }, 20)) << alice.log();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().text, card);
    EXPECT_TRUE(shootSettled("journey-f26-alice-sent.png"));

    // Bob, whose conversation with her is open: in his store, in his list and on his screen.
    EXPECT_TRUE(waitFor([&] {
        const auto texts = storedTextsWith(*bobHome, kAlice.phone);
        return !texts.empty() && texts.back() == card;
    }, 30)) << bob.log();
    EXPECT_TRUE(waitFor([&] { return loggedRowOf(bob.log(), "Alice Able").has_value(); }, 20)) << bob.log();
    const std::string shot = screenshotFolder().string() + "/journey-f26-bob-received.png";
    EXPECT_TRUE(waitFor([&] {
        if (!bobScreen.screenshot(shot)) return false;
        const auto pixels = ScreenPixels::load(shot);
        // Her two lines stand in the list above his composer.
        return pixels && pixels->textContrast({bobWindow[0] + 300, bobWindow[1] + bobWindow[3] - 200,
                                               bobWindow[2] - 320, 130}) > 3;
    }, 20)) << bob.log();

    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(), 0) << bob.log();
}

}  // namespace
}  // namespace apptest
