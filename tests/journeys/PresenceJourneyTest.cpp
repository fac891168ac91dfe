// F20: Presence between two signed-in clients: alice's contacts show bob
// offline until his client signs in on a screen of its own, then online
// the next time her contacts tab is shown, and offline again the next time
// after he quits.

#include <chrono>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(JourneyTest, BobSigningInShowsOnlineInAlicesContactsAndQuittingShowsOffline) {
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    const auto showTab = [&](int tabX) { clickInWindow(window, tabX, window[3] - kTabStripFromBottom); };
    const auto onlineLines = [&](const std::string& who) {
        return testsupport::occurrences(alice.log(), "contacts list shows online: " + who);
    };
    ASSERT_TRUE(waitFor([&] {
        showTab(kContactsTabX);
        return waitFor([&] { return onlineLines(kAlice.phone + "\n") > 0; }, 3);
    }, 20)) << alice.log();

    UserScreen bobScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(bobScreen, bob, kBob));

    // Her contacts, shown again, have him online within five seconds.
    const auto signedIn = std::chrono::steady_clock::now();
    showTab(kMessagesTabX);
    showTab(kContactsTabX);
    ASSERT_TRUE(waitFor([&] { return onlineLines(kAlice.phone + ", " + kBob.phone) > 0; }, 5)) << alice.log();
    EXPECT_LE(std::chrono::steady_clock::now() - signedIn, std::chrono::seconds(5));
    ASSERT_TRUE(shoot("journey-presence-alice.png"));

    // He quits: his push socket closes, and her contacts, shown again, have him offline.
    const size_t aloneBefore = onlineLines(kAlice.phone + "\n");
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
    ASSERT_TRUE(waitFor([&] { return org.chat().openSockets(kBob.phone) == 0; }, 20));
    ASSERT_TRUE(waitFor([&] {
        showTab(kMessagesTabX);
        showTab(kContactsTabX);
        return waitFor([&] { return onlineLines(kAlice.phone + "\n") > aloneBefore; }, 3);
    }, 20)) << alice.log();
    ASSERT_TRUE(shoot("journey-presence-alice-bob-gone.png"));

    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
