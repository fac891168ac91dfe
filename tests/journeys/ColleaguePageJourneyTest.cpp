// Flow F12, its pages part: in the demo's "Walk Group" alice opens the page
// of carol, who wrote there, from carol's avatar and from her name above
// her words; the chat model gains carol, whom only the directory knew.

#include <regex>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The message rows' avatar and author name, from the main window's left
// edge; the rows stand on the composer, kBarHeight above the window's bottom.
constexpr int kAvatarX = 327, kNameX = 372, kBarHeight = 58;

TEST_F(JourneyTest, F12ACarolsAvatarAndNameInTheGroupOpenHerPage) {
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_TRUE(alice.waitForLog("getOfflineMessage successful", 30)) << alice.log();
    ASSERT_TRUE(openConversation(alice, window, demo::kWalkGroupId)) << alice.log();

    // Looked for from the composer up: the first click that asks for a page.
    const std::string asked = "is asked for from a message row";
    auto openFrom = [&](int x, const char* what) {
        const size_t before = occurrences(alice.log(), asked);
        bool found = false;
        for (int y = window[3] - kBarHeight - 12; y > 160 && !found; y -= 6) {
            clickInWindow(window, x, y);
            found = waitFor([&] { return occurrences(alice.log(), asked) > before; }, 0.5);
        }
        EXPECT_TRUE(found) << "no page asked for from carol's " << what << "\n" << alice.log();
    };
    openFrom(kAvatarX, "avatar");
    const std::string log = alice.log();
    std::smatch page;
    ASSERT_TRUE(std::regex_search(log, page, std::regex("the page of user ([0-9]+) is asked for from a message row")))
        << log;
    const std::string shown = "the page of user " + page[1].str() + " is shown";
    ASSERT_TRUE(alice.waitForLog(shown, 20)) << alice.log();
    EXPECT_TRUE(shootSettled("journey-f12-carols-page.png"));

    // Back to the group, and her name there.
    ASSERT_TRUE(openConversation(alice, window, demo::kWalkGroupId)) << alice.log();
    const size_t shownBefore = occurrences(alice.log(), shown);
    openFrom(kNameX, "name");
    EXPECT_TRUE(waitFor([&] { return occurrences(alice.log(), shown) > shownBefore; }, 20)) << alice.log();
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
