// A group chat reaching its members: alice makes "Lunch Group" with bob and
// carol from the compose menu and writes in it; the service keeps the
// group's messages for the members who are away; bob's client, started
// later, lists them under the group's name, and his answer there reaches
// alice's next run (and waits for carol); carol, signed in beside alice,
// has all three under the name, and her words reach alice at once and wait
// for bob. Then (F8) the three clients start again twice: each lists the
// group under the name alice typed.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// From the main window's top left: the compose button; from the right
// pane's left edge, the picker's first user row's check button and the rows'
// height; the bar's Done button from the window's right edge.
constexpr int kComposeButtonX = 250, kComposeButtonY = 86;
constexpr int kRightPaneX = 280, kPickerCheckX = 120, kFirstPickerRowY = 185, kPickerRowHeight = 50;
constexpr int kDoneFromRight = 47, kDoneY = 85;

int countOf(const std::string& text) { return text.empty() ? -1 : std::stoi(text); }

std::string namedRow(const std::string& group) {
    return "the dialog row of group " + group + " is named \"Lunch Group\"";
}

TEST_F(JourneyTest, LunchGroupMadeByAliceReachesBobAndCarolUnderItsNameAndEachAnswerReachesTheOtherTwo) {
    testsupport::ChatService& chat = org.chat();
    // What the demo's organisation keeps for them already (carol's greeting and invitation).
    const size_t keptForBob = chat.keptMessages(kBob.phone), keptForCarol = chat.keptMessages(kCarol.phone);
    std::string group;
    const auto aliceHome = homeFor();
    {
        AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
        std::array<int, 4> window{};
        ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
        ASSERT_TRUE(startComposeFlow(alice, window, {kComposeButtonX, kComposeButtonY}, {kNewGroupChatX, kNewGroupChatY}))
            << alice.log();
        ASSERT_TRUE(alice.waitForLog("the compose picker lists 5 users", 20)) << alice.log();
        for (size_t row = 0; row < 2; ++row) {
            const std::string said = "the compose picker has " + std::to_string(row + 1) + " chosen";
            ASSERT_TRUE(waitFor([&] {
                clickInWindow(window, kRightPaneX + kPickerCheckX, kFirstPickerRowY + int(row) * kPickerRowHeight);
                return alice.waitForLog(said, 3);
            }, 20)) << alice.log();
        }
        clickInWindow(window, window[2] - kDoneFromRight, kDoneY);
        ASSERT_TRUE(alice.waitForLog("the group name input has the keyboard", 20)) << alice.log();
        xdotool("type --delay 60 'Lunch Group'");
        clickInWindow(window, window[2] - kDoneFromRight, kDoneY);
        ASSERT_TRUE(waitFor([&] { return !chat.groupAdds().empty(); }, 20)) << alice.log();
        group = chat.groupAdds().front().groupId;
        ASSERT_EQ(group.size(), 32u);
        ASSERT_TRUE(alice.waitForLog("group chat " + group + " created and opened", 20)) << alice.log();

        // Her first words in the group, after its "hello".
        ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 20)) << alice.log();
        xdotool("type --delay 30 'walk at noon'");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, group).size() == 2; }, 20)) << alice.log();
        EXPECT_TRUE(alice.waitForLog(namedRow(group), 20)) << alice.log();
        // Bob and carol are away: both messages wait for each of them.
        EXPECT_EQ(chat.keptMessages(kBob.phone), keptForBob + 2);
        EXPECT_EQ(chat.keptMessages(kCarol.phone), keptForCarol + 2);
        EXPECT_EQ(chat.keptMessages(kAlice.phone), 0u) << "the sender gets no copy";
        ASSERT_TRUE(shoot("journey-group-alice.png"));
        EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    }

    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
    ASSERT_NO_FATAL_FAILURE(signIn(bob, kBob));
    ASSERT_TRUE(bob.waitForLog("getOfflineMessage successful", 30)) << bob.log();
    const std::vector<std::string> expected{"hello", "walk at noon"};
    EXPECT_TRUE(waitFor([&] { return storedTextsWith(*bobHome, kAlice.phone) == expected; }, 20))
        << storeQuery(*bobHome, "select ID, Local_UUID, Remote_UUID, Partner_Contact, Message_Content from MessagesTab");
    EXPECT_TRUE(bob.waitForLog(namedRow(group), 20)) << bob.log();
    ASSERT_TRUE(shootSettled("journey-group-bob.png"));

    // Bob answers in the group's conversation, opened from his list.
    {
        const auto window = windowGeometry();
        ASSERT_TRUE(window);
        ASSERT_TRUE(openConversation(bob, *window, group)) << bob.log();
        ASSERT_TRUE(bob.waitForLog("the composer has the keyboard", 20)) << bob.log();
        xdotool("type --delay 30 'see you there'");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, group).size() == 3; }, 20)) << bob.log();
        EXPECT_EQ(chat.keptMessages(kAlice.phone), 1u);
        EXPECT_EQ(chat.keptMessages(kCarol.phone), keptForCarol + 3);
        EXPECT_EQ(quitWithCtrlQ(bob), 0) << bob.log();
    }

    // Alice, back with her stored account, has his answer in the group.
    AppRun again(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    ASSERT_TRUE(again.waitForLog("getOfflineMessage successful", 60)) << again.log();
    EXPECT_TRUE(waitFor([&] { return storedTextsWith(*aliceHome, kBob.phone) == std::vector<std::string>{"see you there"}; },
                        20))
        << storeQuery(*aliceHome, "select ID, Local_UUID, Remote_UUID, Partner_Contact from MessagesTab");
    EXPECT_EQ(storeQuery(*aliceHome, "select Local_UUID from MessagesTab where Partner_Contact = '" + kBob.phone + "'"),
              group);
    ASSERT_TRUE(shootSettled("journey-group-alice-answered.png"));
    EXPECT_EQ(countOf(storeQuery(*aliceHome, "select count(*) from MessageSummaryTab where Local_UUID = '" + group + "'")),
              1)
        << "one summary, one row in her list: "
        << storeQuery(*aliceHome, "select Local_UUID, Remote_UUID, Partner_Contact from MessageSummaryTab");

    // Carol, on a screen of her own while alice stays, has all three under
    // the group's name; her words reach alice at once and wait for bob.
    UserScreen carolScreen;
    ASSERT_TRUE(carolScreen.start()) << carolScreen.error();
    const auto carolHome = homeFor();
    AppRun carol(LUMORO_APP_PATH, {}, *carolHome, carolScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(carolScreen, carol, kCarol));
    ASSERT_TRUE(carol.waitForLog("getOfflineMessage successful", 30)) << carol.log();
    EXPECT_TRUE(waitFor([&] { return storedTextsWith(*carolHome, kAlice.phone) == expected; }, 20))
        << storeQuery(*carolHome, "select ID, Partner_Contact, Message_Content from MessagesTab");
    EXPECT_TRUE(waitFor([&] { return storedTextsWith(*carolHome, kBob.phone) == std::vector<std::string>{"see you there"}; },
                        20));
    EXPECT_TRUE(carol.waitForLog(namedRow(group), 20)) << carol.log();
    const auto carolWindow = mainWindowOn(carolScreen);
    ASSERT_TRUE(carolWindow);
    ASSERT_TRUE(openConversationOn(carolScreen, carol, *carolWindow, group)) << carol.log();
    ASSERT_TRUE(carol.waitForLog("the composer has the keyboard", 20)) << carol.log();
    testsupport::runCommand(carolScreen.env() + "xdotool type --delay 30 'I bring tea'");
    testsupport::runCommand(carolScreen.env() + "xdotool key Return");
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, group).size() == 4; }, 20)) << carol.log();
    EXPECT_TRUE(waitFor([&] { return storedTextsIn(*aliceHome, group, kCarol.phone) == std::vector<std::string>{"I bring tea"}; },
                        20))
        << again.log();
    EXPECT_EQ(chat.keptMessages(kBob.phone), 1u) << "kept for bob, who is away";
    EXPECT_EQ(chat.keptMessages(kAlice.phone), 0u) << "pushed to alice, who is signed in";
    EXPECT_TRUE(carolScreen.screenshot(shots() + "/journey-group-carol.png"));
    EXPECT_EQ(carol.stop(SIGTERM), 0) << carol.log();
    EXPECT_EQ(quitWithCtrlQ(again), 0) << again.log();

    // F8: the name alice typed, on every member's side, across two restarts of all three.
    UserScreen bobScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    for (int restart = 1; restart <= 2; ++restart) {
        AppRun aliceAgain(LUMORO_APP_PATH, {}, *aliceHome, x.display());
        AppRun bobAgain(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
        AppRun carolAgain(LUMORO_APP_PATH, {}, *carolHome, carolScreen.display());
        for (AppRun* member : {&aliceAgain, &bobAgain, &carolAgain})
            EXPECT_TRUE(member->waitForLog(namedRow(group), 60)) << "restart " << restart << "\n" << member->log();
        const std::string shot = "journey-group-restart" + std::to_string(restart);
        EXPECT_TRUE(shootSettled(shot + "-alice.png"));
        EXPECT_TRUE(bobScreen.screenshot(shots() + "/" + shot + "-bob.png"));
        EXPECT_TRUE(carolScreen.screenshot(shots() + "/" + shot + "-carol.png"));
        for (AppRun* member : {&aliceAgain, &bobAgain, &carolAgain})
            EXPECT_EQ(member->log().find("the dialog row of group " + group + " is named \"群聊\""), std::string::npos)
                << "restart " << restart << ": the row lost its name\n" << member->log();
        for (AppRun* member : {&bobAgain, &carolAgain}) EXPECT_EQ(member->stop(SIGTERM), 0) << member->log();
        EXPECT_EQ(quitWithCtrlQ(aliceAgain), 0) << aliceAgain.log();
    }
}

}  // namespace
}  // namespace apptest
