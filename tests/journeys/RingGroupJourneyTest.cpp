// F25: a call to the ring group's number rings its members. Bob dials the
// support line's number from the toolbar's dial pad; the registrar rings
// every registered member of the group, and alice, its member, gets the
// call's prompt on her own screen. Bob ending the call takes it away.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(JourneyTest, ACallToTheRingGroupsNumberRingsItsMembers) {
    const auto groups = org.organisation->ringGroups();
    ASSERT_FALSE(groups.empty());
    const std::string number = groups.front().value("call_ring_number", "");
    std::vector<std::string> members;
    for (const auto& member : groups.front().at("members")) members.push_back(member.get<std::string>());
    ASSERT_EQ(members, std::vector<std::string>{kAlice.phone});
    // The demo's seeding routes the group's number at the registrar.

    UserScreen aliceScreen;
    ASSERT_TRUE(aliceScreen.start()) << aliceScreen.error();
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, aliceScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(aliceScreen, alice, kAlice));

    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(bob, kBob, window));
    const auto pad = openDialpad();
    ASSERT_TRUE(pad) << bob.log();
    clickInWindow(*pad, kDialpadField.first, kDialpadField.second);
    xdotool("type --delay 80 '" + number + "'");
    ASSERT_TRUE(shoot("journey-ring-group-dialled.png"));
    clickInWindow(*pad, kDialpadVoiceCall.first, kDialpadVoiceCall.second);

    // The group's member rings.
    std::optional<std::array<int, 4>> prompt;
    ASSERT_TRUE(waitFor([&] { return (prompt = shownWindowOfSizeOn(aliceScreen, kPromptWidth, kPromptHeight)).has_value(); }, 30))
        << bob.log() << alice.log() << org.kamailio.log();
    ASSERT_TRUE(aliceScreen.screenshot(shots() + "/journey-ring-group-member-rings.png"));
    EXPECT_NE(org.kamailio.log().find("ruri=sip:" + number + "@"), std::string::npos) << org.kamailio.log();
    EXPECT_TRUE(alice.waitForLog(kBob.phone, 5)) << "the prompt names the caller" << alice.log();

    // The caller hangs up: the prompt goes.
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
    EXPECT_TRUE(waitFor([&] { return !shownWindowOfSizeOn(aliceScreen, kPromptWidth, kPromptHeight); }, 30)) << alice.log();
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
