// F19: a conference's call between two signed-in clients: alice makes "Weekly"
// with bob from the compose menu; opening it places her call into its room
// and invites bob, whose prompt shows the conference; his answer opens it
// and places his call. The room is the demo's conference bridge, registered
// as the room's dial-in number; kamailio holds both calls to it at once.
// Carol's invitation that the demo leaves for alice, accepted, puts her in
// carol's room the same way.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

constexpr const char* kRoomNumber = "4000";

// Whether the conversations list's logged row of the group is dated today:
// a row of today shows its time of day ("5:17 AM"), any other day its date.
bool rowDatedToday(const std::string& log, const std::string& group) {
    const std::string row = group + " [] {";
    const size_t at = log.rfind(row);
    if (at == std::string::npos) return false;
    const size_t from = at + row.size(), to = log.find('}', from);
    const std::string shown = log.substr(from, to == std::string::npos ? std::string::npos : to - from);
    return shown.find(':') != std::string::npos && shown.find('/') == std::string::npos;
}

// The confirmed calls from that user to the room, as kamailio holds them.
size_t callsToTheRoom(const testsupport::Kamailio& kamailio, const Colleague& from) {
    size_t calls = 0;
    for (const auto& dialog : kamailio.dialogs())
        if (dialog.confirmed() && dialog.from.find(from.phone) != std::string::npos &&
            dialog.to.rfind(std::string("sip:") + kRoomNumber, 0) == 0)
            ++calls;
    return calls;
}

TEST_F(JourneyTest, AConferenceAliceMakesWithBobPutsBothInItsCall) {
    if (!testsupport::Baresip::available()) GTEST_SKIP() << "baresip is not installed";
    ASSERT_EQ(org.partiesError(), "");

    UserScreen bobScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(bobScreen, bob, kBob));

    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_TRUE(makeConferenceWithTheFirstListedUser(alice, window)) << alice.log();
    std::string group;
    ASSERT_TRUE(waitFor([&] {
        return !(group = storeQuery(*aliceHome, "select Group_UUID from ConferenceInfoTab limit 1")).empty();
    }, 20)) << alice.log();

    // Her call is in the room; the service holds the conference with bob, and dialled him out.
    ASSERT_TRUE(waitFor([&] { return callsToTheRoom(org.kamailio, kAlice) == 1; }, 30))
        << org.kamailio.log() << alice.log();
    const auto record = org.organisation->conference(group);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("conf_name", ""), "Weekly");
    // The dial-out goes beside the call, not before it.
    std::optional<testsupport::ConferenceRoom> roomRecord;
    ASSERT_TRUE(waitFor([&] {
        roomRecord = org.organisation->conferenceRoom(record->value("server_conf_name", ""));
        return roomRecord && !roomRecord->calledOut.empty();
    }, 20)) << alice.log();
    ASSERT_EQ(roomRecord->calledOut.size(), 1u);
    EXPECT_EQ(roomRecord->calledOut[0].rfind(kBob.phone + "/to/", 0), 0u) << roomRecord->calledOut[0];

    // Bob's prompt shows the conference (its owner, "is inviting you for a voice conf..."); Return accepts it.
    ASSERT_TRUE(bob.waitForLog("the invitation to conference " + group + " is shown", 30)) << bob.log();
    const std::string on = bobScreen.env() + "xdotool ";
    ASSERT_TRUE(waitFor([&] {
        const auto focused = testsupport::focusedGeometryOn(bobScreen.display());
        return focused && (*focused)[2] == 250 && (*focused)[3] == 150;
    }, 20)) << bob.log();
    // The name and the invitation line, white on the panel's grey, right of the avatar.
    const std::string promptShot = shots() + "/journey-conference-bob-prompt.png";
    const auto prompt = testsupport::focusedGeometryOn(bobScreen.display());
    ASSERT_TRUE(prompt && bobScreen.screenshot(promptShot));
    const auto pixels = ScreenPixels::load(promptShot);
    ASSERT_TRUE(pixels);
    EXPECT_GT(pixels->inkPixels({(*prompt)[0] + 65, (*prompt)[1] + 25, 175, 25}, 2), 30) << "the owner's name";
    EXPECT_GT(pixels->inkPixels({(*prompt)[0] + 65, (*prompt)[1] + 52, 175, 18}, 2), 30) << "the invitation line";
    testsupport::runCommand(on + "key Return");
    ASSERT_TRUE(bob.waitForLog("accepted conference " + group + " opened", 30)) << bob.log();

    // Both are in the call at once.
    ASSERT_TRUE(waitFor([&] { return callsToTheRoom(org.kamailio, kBob) == 1; }, 30)) << org.kamailio.log() << bob.log();
    EXPECT_EQ(callsToTheRoom(org.kamailio, kAlice), 1u);
    EXPECT_EQ(testsupport::occurrences(alice.log() + bob.log(), "Call webAddConference failed"), 0u);
    // The conversations list's row of the new conference is dated today.
    EXPECT_TRUE(waitFor([&] { return rowDatedToday(alice.log(), group); }, 20))
        << alice.log();
    ASSERT_TRUE(shoot("journey-conference-alice.png"));
    ASSERT_TRUE(bobScreen.screenshot(shots() + "/journey-conference-bob.png"));

    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

TEST_F(JourneyTest, CarolsInvitationAcceptedPutsAliceInCarolsRoom) {
    if (!testsupport::Baresip::available()) GTEST_SKIP() << "baresip is not installed";
    ASSERT_EQ(org.partiesError(), "");
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    leaveTheInvitationTo(kAlice);
    ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
    const std::string group = demo::kPlanningId;
    ASSERT_TRUE(alice.waitForLog("the invitation to conference " + group + " is shown", 30)) << alice.log();
    std::optional<std::array<int, 4>> prompt;
    ASSERT_TRUE(waitFor([&] { return (prompt = shownWindowOfSize(kPromptWidth, kPromptHeight)).has_value(); }, 20))
        << alice.log();
    ASSERT_TRUE(shoot("journey-conference-carols-invitation.png"));
    // The prompt's green button (right) accepts.
    clickInWindow(*prompt, kPromptWidth - kPromptDeclineX, kPromptDeclineY);
    ASSERT_TRUE(alice.waitForLog("accepted conference " + group + " opened", 30)) << alice.log();

    // She is in the bridge's call, with the guest code of carol's room.
    ASSERT_TRUE(waitFor([&] { return callsToTheRoom(org.kamailio, kAlice) == 1; }, 30))
        << org.kamailio.log() << alice.log();
    const std::string log = org.kamailio.log(), room = std::string("ruri=sip:") + kRoomNumber;
    EXPECT_TRUE(log.find(room + "%232222@") != std::string::npos || log.find(room + "#2222@") != std::string::npos)
        << log;
    EXPECT_EQ(storeQuery(*aliceHome, "select count(*) from ConferenceInfoTab where Group_UUID = '" + group + "'"), "1");
    EXPECT_TRUE(waitFor([&] { return rowDatedToday(alice.log(), group); }, 20))
        << alice.log();
    ASSERT_TRUE(shoot("journey-conference-carols-room.png"));
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
