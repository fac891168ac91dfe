// The conversations list keeps its highlight on the conversation on screen:
// alice, in bob's conversation, makes "Lunch Group" with bob and carol from
// the list's compose menu; the group opens and its row is highlighted; one
// click on bob's row opens bob's conversation again, and her next text
// reaches bob alone (bob's store has it, carol's has not). Bob and carol are
// signed in, each on a screen of their own.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

TEST_F(JourneyTest, AGroupMadeFromBobsConversationTakesTheHighlightAndOneClickOnBobsRowSendsToBobAlone) {
    testsupport::ChatService& chat = org.chat();
    UserScreen bobScreen, carolScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    ASSERT_TRUE(carolScreen.start()) << carolScreen.error();
    const auto bobHome = homeFor(), carolHome = homeFor(), aliceHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    AppRun carol(LUMORO_APP_PATH, {}, *carolHome, carolScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(bobScreen, bob, kBob));
    ASSERT_NO_FATAL_FAILURE(signInOn(carolScreen, carol, kCarol));

    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, alice, window));

    // The group, from bob's open conversation: the list's "+", New Group Chat, bob and carol, a name, Done.
    ASSERT_TRUE(startComposeFlow(alice, window, {kComposeMenuButtonX, kComposeMenuButtonY}, {kNewGroupChatX, kNewGroupChatY}))
        << alice.log();
    ASSERT_TRUE(alice.waitForLog("the compose picker lists 5 users", 20)) << alice.log();
    for (int row = 0; row < 2; ++row) {
        const std::string said = "the compose picker has " + std::to_string(row + 1) + " chosen";
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(window, kPickerFirstCheckX, kPickerFirstCheckY + row * kPickerRowSpacing);
            return alice.waitForLog(said, 3);
        }, 20)) << alice.log();
    }
    clickInWindow(window, window[2] - kComposeDoneFromRight, kComposeDoneY);
    ASSERT_TRUE(alice.waitForLog("the group name input has the keyboard", 20)) << alice.log();
    xdotool("type --delay 60 'Lunch Group'");
    clickInWindow(window, window[2] - kComposeDoneFromRight, kComposeDoneY);
    ASSERT_TRUE(waitFor([&] { return !chat.groupAdds().empty(); }, 20)) << alice.log();
    const std::string group = chat.groupAdds().front().groupId;
    ASSERT_TRUE(alice.waitForLog("group chat " + group + " created and opened", 20)) << alice.log();
    ASSERT_TRUE(alice.waitForLog("the dialog list highlights the row of " + group, 20)) << alice.log();
    ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 20)) << alice.log();
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, group).size() == 1; }, 20)) << "the group's hello\n" << alice.log();
    ASSERT_TRUE(shootSettled("journey-highlight-group.png"));

    // One click on bob's row opens his conversation.
    std::optional<int> bobsRow;
    ASSERT_TRUE(waitFor([&] { return (bobsRow = loggedRowOf(alice.log(), "Bob Builder")).has_value(); }, 10)) << alice.log();
    ASSERT_LT(*bobsRow, kRowsLookedAt);
    const std::string opened = "conversation with " + kBob.phone + " opened from the list";
    const size_t openedBefore = occurrences(alice.log(), opened);
    const size_t placedBefore = occurrences(alice.log(), "the conversation screen is in place");
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second + *bobsRow * kConversationRowHeight);
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), opened) > openedBefore; }, 10))
        << "the click on bob's row opened nothing\n" << alice.log();
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "the conversation screen is in place") > placedBefore; }, 20));
    ASSERT_TRUE(shootSettled("journey-highlight-bob-again.png"));

    xdotool("type --delay 40 'only for bob'");
    xdotool("key Return");
    const std::vector<std::string> toBob{"only for bob"};
    ASSERT_TRUE(waitFor([&] { return storedTextsWhere(*bobHome, "Partner_Contact = '" + kAlice.phone +
                                                                 "' and ifnull(length(Local_UUID), 0) <> 32") == toBob; }, 30))
        << storeQuery(*bobHome, "select Local_UUID, Remote_UUID, Partner_Contact from MessagesTab") << alice.log();
    EXPECT_EQ(postedTextsTo(chat, group).size(), 1u) << "nothing more went to the group";
    const std::vector<std::string> carolsFromAlice = storedTextsWith(*carolHome, kAlice.phone);
    EXPECT_EQ(std::count(carolsFromAlice.begin(), carolsFromAlice.end(), "only for bob"), 0)
        << storeQuery(*carolHome, "select Local_UUID, Partner_Contact from MessagesTab");

    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
    EXPECT_EQ(carol.stop(SIGTERM), 0) << carol.log();
}

}  // namespace
}  // namespace apptest
