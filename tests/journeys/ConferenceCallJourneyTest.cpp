// F19: a conference's call between two signed-in clients: alice makes "Weekly"
// with bob from the compose menu; opening it places her call into its room
// and invites bob, whose prompt shows the conference; his answer opens it
// and places his call. The room is the demo's conference bridge, registered
// as the room's dial-in number; kamailio holds both calls to it at once.
// Carol's invitation that the demo leaves for alice, accepted, puts her in
// carol's room the same way.

#include <cmath>
#include <optional>
#include <regex>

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

// The pixels of the conference screen's call line (its green text) in the
// area of a screenshot.
int callLinePixels(const ScreenPixels& pixels, const ScreenRect& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const plat::Color c = pixels.at(x, y);
            count += std::abs(c.red - 40 / 255.0) < 0.1 && std::abs(c.green - 150 / 255.0) < 0.1 &&
                     std::abs(c.blue - 70 / 255.0) < 0.1;
        }
    return count;
}

// The middle of the red end-call button in the header: its leftmost red
// patch (the red delete button lies right of it); none when none shows.
std::optional<std::pair<int, int>> redButtonIn(const ScreenPixels& pixels, const ScreenRect& area) {
    const auto red = [&](int x, int y) {
        const plat::Color c = pixels.at(x, y);
        return c.red > 0.8 && c.green < 0.5 && c.blue < 0.5;
    };
    int left = area.x + area.width;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < left; ++x)
            if (red(x, y)) left = x;
    long sumX = 0, sumY = 0, count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = left; x < std::min(left + 40, area.x + area.width); ++x)
            if (red(x, y)) sumX += x, sumY += y, ++count;
    if (count < 100) return std::nullopt;
    return std::make_pair(int(sumX / count), int(sumY / count));
}

// The right pane of a main window (the conference screen), on the screen.
ScreenRect rightPaneOf(const std::array<int, 4>& window) {
    constexpr int kLeftPane = 300;
    return {window[0] + kLeftPane, window[1], window[2] - kLeftPane, window[3]};
}
// The header's call line, under the conference's picture and above the
// button bar (whose green start button is of a like colour).
ScreenRect callLineOf(const std::array<int, 4>& window) {
    constexpr int kTop = 225, kBottom = 300, kWidth = 260;
    return {rightPaneOf(window).x, window[1] + kTop, kWidth, kBottom - kTop};
}
// Its conference header, down to its button bar (the member rows, whose
// pictures may be red, begin below).
ScreenRect headerOf(const std::array<int, 4>& window) {
    constexpr int kTop = 100, kBottom = 345;
    const ScreenRect pane = rightPaneOf(window);
    return {pane.x, window[1] + kTop, pane.width, kBottom - kTop};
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

    // Both are in the call at once, and each conference screen says so
    // (its header's call line, with the call's time from the room's answer).
    ASSERT_TRUE(waitFor([&] { return callsToTheRoom(org.kamailio, kBob) == 1; }, 30)) << org.kamailio.log() << bob.log();
    EXPECT_EQ(callsToTheRoom(org.kamailio, kAlice), 1u);
    EXPECT_TRUE(waitFor([&] { return std::regex_search(alice.log(), std::regex("the conference call \\d+ to 4000#\\d+ is up")); }, 20))
        << alice.log();
    EXPECT_TRUE(waitFor([&] { return std::regex_search(bob.log(), std::regex("the conference call \\d+ to 4000#\\d+ is up")); }, 20))
        << bob.log();
    EXPECT_EQ(testsupport::occurrences(alice.log() + bob.log(), "Call webAddConference failed"), 0u);
    // The conversations list's row of the new conference is dated today.
    EXPECT_TRUE(waitFor([&] { return rowDatedToday(alice.log(), group); }, 20))
        << alice.log();
    // Each conference screen shows the call in its header's call line.
    const auto aliceMain = windowGeometry();
    const auto bobMain = mainWindowOn(bobScreen);
    ASSERT_TRUE(aliceMain && bobMain);
    std::optional<ScreenPixels> aliceShot, bobShot;
    EXPECT_TRUE(waitFor([&] {
        aliceShot = shoot("journey-conference-alice.png");
        return aliceShot && callLinePixels(*aliceShot, callLineOf(*aliceMain)) > 20;
    }, 20)) << "alice's conference screen shows no call";
    const std::string bobShotFile = shots() + "/journey-conference-bob.png";
    EXPECT_TRUE(waitFor([&] {
        bobShot = bobScreen.screenshot(bobShotFile) ? ScreenPixels::load(bobShotFile) : std::nullopt;
        return bobShot && callLinePixels(*bobShot, callLineOf(*bobMain)) > 20;
    }, 20)) << "bob's conference screen shows no call";

    // Alice, its owner, presses her red end button: she leaves the call, as
    // the Parts have it, and bob stays in the room, his screen still in the call.
    ASSERT_TRUE(aliceShot);
    const auto endButton = redButtonIn(*aliceShot, headerOf(*aliceMain));
    ASSERT_TRUE(endButton) << "alice's screen shows no end-call button";
    clickAt(endButton->first, endButton->second);
    EXPECT_TRUE(waitFor([&] { return callsToTheRoom(org.kamailio, kAlice) == 0; }, 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] {
        aliceShot = shoot("journey-conference-alice-left.png");
        return aliceShot && callLinePixels(*aliceShot, callLineOf(*aliceMain)) == 0;
    }, 20)) << "alice's screen still shows the call she left";
    EXPECT_EQ(callsToTheRoom(org.kamailio, kBob), 1u) << "the owner's end button ended bob's call";
    bobShot = bobScreen.screenshot(bobShotFile) ? ScreenPixels::load(bobShotFile) : std::nullopt;
    ASSERT_TRUE(bobShot);
    EXPECT_GT(callLinePixels(*bobShot, callLineOf(*bobMain)), 20) << "bob's screen lost his call";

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
