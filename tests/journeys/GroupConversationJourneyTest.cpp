// Flow F8, the group conversation as its members live in it: alice, bob and
// carol, each on a screen of their own, have the demo's "Walk Group" open;
// what each of them writes shows at once in the other two's open
// conversation and in no other; alice's list search finds a text written
// in the group; after a restart of alice's client the group keeps its name.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

std::string shownFrom(const Colleague& sender) {
    return "a received message from " + sender.phone + " is shown in the open conversation";
}

struct Member {
    const Colleague& who;
    const testsupport::Xvfb& screen;
    AppRun& app;
    std::array<int, 4> window;
};

TEST_F(JourneyTest, F8WhatEachMemberWritesShowsAtOnceInTheOtherTwosOpenGroupAndTheListSearchFindsIt) {
    testsupport::ChatService& chat = org.chat();
    const std::string group = demo::kWalkGroupId;
    const auto aliceHome = homeFor(), bobHome = homeFor(), carolHome = homeFor();
    UserScreen bobScreen, carolScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    ASSERT_TRUE(carolScreen.start()) << carolScreen.error();
    auto alice = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *aliceHome, x.display());
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    AppRun carol(LUMORO_APP_PATH, {}, *carolHome, carolScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(x, *alice, kAlice));
    ASSERT_NO_FATAL_FAILURE(signInOn(bobScreen, bob, kBob));
    ASSERT_NO_FATAL_FAILURE(signInOn(carolScreen, carol, kCarol));

    // Each opens the group from their list; carol has it there once someone
    // wrote in it (her own greeting of the demo is not sent back to her).
    std::vector<Member> members;
    auto openTheGroup = [&](const Colleague& who, const testsupport::Xvfb& screen, AppRun& app) {
        ASSERT_TRUE(app.waitForLog("getOfflineMessage successful", 30)) << app.log();
        const auto window = mainWindowOn(screen);
        ASSERT_TRUE(window);
        ASSERT_TRUE(openConversationOn(screen, app, *window, group)) << app.log();
        ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
        members.push_back({who, screen, app, *window});
    };
    ASSERT_NO_FATAL_FAILURE(openTheGroup(kAlice, x, *alice));
    ASSERT_NO_FATAL_FAILURE(openTheGroup(kBob, bobScreen, bob));

    // Each member's words: shown once in every other member's open group
    // (and so in no other conversation of theirs), never in the writer's own list twice.
    auto write = [&](size_t writerIndex, const std::string& words) {
        Member& writer = members[writerIndex];
        std::vector<size_t> shownBefore;
        for (const Member& reader : members) shownBefore.push_back(occurrences(reader.app.log(), shownFrom(writer.who)));
        const size_t postedBefore = postedTextsTo(chat, group).size();
        testsupport::runCommand(writer.screen.env() + "xdotool type --delay 30 '" + words + "'");
        testsupport::runCommand(writer.screen.env() + "xdotool key Return");
        ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, group).size() == postedBefore + 1; }, 20)) << writer.app.log();
        for (size_t j = 0; j < members.size(); ++j) {
            if (j == writerIndex) continue;
            const Member& reader = members[j];
            EXPECT_TRUE(waitFor([&] { return occurrences(reader.app.log(), shownFrom(writer.who)) > shownBefore[j]; }, 10))
                << reader.who.name << " does not show " << writer.who.name << "'s words\n" << reader.app.log();
        }
        for (size_t j = 0; j < members.size(); ++j)
            EXPECT_EQ(occurrences(members[j].app.log(), shownFrom(writer.who)), shownBefore[j] + (j == writerIndex ? 0 : 1))
                << members[j].who.name;
    };
    ASSERT_NO_FATAL_FAILURE(write(0, "Group hi"));
    ASSERT_NO_FATAL_FAILURE(openTheGroup(kCarol, carolScreen, carol));
    ASSERT_NO_FATAL_FAILURE(write(1, "bob walks too"));
    ASSERT_NO_FATAL_FAILURE(write(2, "carol brings tea"));
    EXPECT_TRUE(shoot("journey-f8-alice.png"));
    EXPECT_TRUE(bobScreen.screenshot(shots() + "/journey-f8-bob.png"));
    EXPECT_TRUE(carolScreen.screenshot(shots() + "/journey-f8-carol.png"));
    EXPECT_EQ(storedTextsIn(*bobHome, group, kAlice.phone), std::vector<std::string>{"Group hi"});
    EXPECT_EQ(storedTextsIn(*carolHome, group, kBob.phone), std::vector<std::string>{"bob walks too"});

    // Alice's list search: the column's light grey field, then the group's text.
    std::optional<ScreenRect> field;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("journey-f8-search-field.png");
        if (!shot) return false;
        for (const ScreenRect& box : shot->boxesOf(244, 244, 244, 150, 26))
            if (box.height > 25 && box.height <= 32 && box.y > members[0].window[1] + 60) field = box;
        return field.has_value();
    }, 20)) << "no search field in the conversations column";
    clickAt(field->midX(), field->midY());
    xdotool("type --delay 60 'carol brings'");
    ASSERT_TRUE(alice->waitForLog("search lists 1 rows: message in Carol Cook", 20)) << alice->log();
    EXPECT_TRUE(shoot("journey-f8-search.png"));
    clickInWindow(members[0].window, kFirstConversationRow.first, kFirstConversationRow.second);
    EXPECT_TRUE(alice->waitForLog("conversation with " + group + " opened from the search at a found message", 20))
        << alice->log();

    // Her client again: the group is listed under its name.
    EXPECT_EQ(quitWithCtrlQ(*alice), 0) << alice->log();
    alice = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *aliceHome, x.display());
    EXPECT_TRUE(alice->waitForLog("the dialog row of group " + group + " is named \"Walk Group\"", 60)) << alice->log();
    EXPECT_TRUE(shootSettled("journey-f8-alice-again.png"));
    EXPECT_EQ(quitWithCtrlQ(*alice), 0) << alice->log();
    EXPECT_EQ(carol.stop(SIGTERM), 0) << carol.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

}  // namespace
}  // namespace apptest
