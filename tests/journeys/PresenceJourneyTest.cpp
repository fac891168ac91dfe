// Presence between two signed-in clients: alice's contacts show bob
// offline until his client signs in on a screen of its own, then online
// the next time her contacts tab is shown.

#include <chrono>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The left pane's tab strip, from the main window's left and bottom edges.
constexpr int kTabsFromBottom = 29, kContactsTabX = 35, kMessagesTabX = 104;

TEST_F(JourneyTest, BobSigningInShowsOnlineInAlicesContacts) {
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    const auto showTab = [&](int tabX) { clickInWindow(window, tabX, window[3] - kTabsFromBottom); };
    const auto onlineLines = [&](const std::string& who) {
        return testsupport::occurrences(alice.log(), "contacts list shows online: " + who);
    };
    ASSERT_TRUE(waitFor([&] {
        showTab(kContactsTabX);
        return waitFor([&] { return onlineLines(kAlice.phone + "\n") > 0; }, 3);
    }, 20)) << alice.log();

    testsupport::Xvfb bobScreen;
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

    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

}  // namespace
}  // namespace apptest
