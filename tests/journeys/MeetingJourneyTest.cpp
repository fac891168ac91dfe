// A meeting with video: alice makes her meeting key from the toolbar's
// meeting panel and starts the meeting; the organisation opens its room, a
// conference engine process answering the room's number at the registrar
// (its camera a solid orange). Bob joins by the key from his login window
// as a guest, then, signed in, from the toolbar: each time a call window
// comes to the front and the video window shows the room's picture. While
// her own meeting is open, a call to alice first asks her to close it.

#include <algorithm>
#include <regex>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "testsupport/VideoEnginePeer.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The meeting panel: its key field, and its three buttons along the bottom.
constexpr std::pair<int, int> kPanelField{160, 27}, kCreateButton{53, 77}, kStartButton{267, 77};
// The login window's 500 by 300 panel, centred: the mode button, the key field and the join button.
constexpr int kLoginPanelWidth = 500, kLoginPanelHeight = 300;
constexpr std::pair<int, int> kModeButton{415, 185}, kJoinButton{250, 255};
constexpr int kRoomColour[] = {0xE0, 0x80, 0x20};

bool nearRoomColour(const plat::Color& c) {
    return std::abs(int(c.red * 255) - kRoomColour[0]) < 24 && std::abs(int(c.green * 255) - kRoomColour[1]) < 24 &&
           std::abs(int(c.blue * 255) - kRoomColour[2]) < 24;
}

class MeetingJourneyTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
#ifndef LUMORO_VIDEOENGINE_PEER
        GTEST_SKIP() << "the conference engine is not built";
#else
        org.organisation->bridgeMeetings({LUMORO_VIDEOENGINE_PEER, "0xE08020"});
#endif
    }
    // A HOME with a camera of its own (blue), so the call sends pictures too.
    std::unique_ptr<Home> homeWithCamera() {
        auto home = std::make_unique<Home>();
        plat::Value settings = org.organisation->settings();
        settings["control.port"] = 0;
        settings["VideoVirtualCameras"] =
            plat::Value::array({{{"name", "Test Camera"}, {"pattern", "color=c=0x2040C0:size=640x360:rate=15"}}});
        home->setting(plat::writeJson(settings));
        return home;
    }
    // The sheet's one button takes Return once the sheet is shown.
    void dismissSheet(const std::string& shot) {
        ASSERT_TRUE(shoot(shot));
        xdotool("key Return");
    }
    // Alice signs in, has her meeting key shown by the panel and starts her meeting: its room opens.
    void signInAndStartAMeeting(AppRun& alice, std::string& key) {
        testsupport::OrganisationService& organisation = *org.organisation;
        std::array<int, 4> window{};
        ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
        auto panel = openMeetingPanel();
        ASSERT_TRUE(panel) << alice.log();
        // The demo gave her a key already ("812345678"): the panel's create shows it.
        clickAt((*panel)[0] + kCreateButton.first, (*panel)[1] + kCreateButton.second);
        ASSERT_TRUE(waitFor([&] {
            std::smatch shown;
            const std::string log = alice.log();
            if (std::regex_search(log, shown, std::regex("shows \"meeting key:([0-9]+)\""))) key = shown[1];
            return !key.empty();
        }, 20)) << alice.log();
        const auto keys = organisation.meetingKeysOf(kAlice.phone);
        ASSERT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
        ASSERT_TRUE(alice.waitForLog("shows \"meeting key:" + key + "\"", 20)) << alice.log();
        ASSERT_NO_FATAL_FAILURE(dismissSheet("journey-meeting-key-made.png"));

        // The panel, opened again, holds her key; its third button starts the meeting.
        panel = openMeetingPanel();
        ASSERT_TRUE(panel) << alice.log();
        clickAt((*panel)[0] + kStartButton.first, (*panel)[1] + kStartButton.second);
        ASSERT_TRUE(waitFor([&] {
            const auto meeting = organisation.meeting(key);
            return meeting && meeting->running && meeting->bridged;
        }, 30)) << alice.log();
        ASSERT_TRUE(alice.waitForLog("shows \"The meeting has started\"", 20)) << alice.log();
        ASSERT_NO_FATAL_FAILURE(dismissSheet("journey-meeting-started.png"));
    }

    // True once the video window shows the room's orange over its middle.
    bool videoShowsTheRoom(const std::string& shot) {
        return waitFor([&] {
            const auto shown = windowsNamed("Lumoro video");
            if (shown.empty()) return false;
            const auto& g = shown.front().geometry;
            const auto pixels = shoot(shot);
            if (!pixels || g[2] < 100) return false;
            for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, {0.8, 0.3}, {0.3, 0.8}})
                if (!nearRoomColour(pixels->at(g[0] + int(g[2] * fx), g[1] + int(g[3] * fy)))) return false;
            return true;
        }, 40);
    }
};

TEST_F(MeetingJourneyTest, BobJoinsAlicesMeetingByItsKeyAsAGuestAndSignedInAndSeesTheRoom) {
    testsupport::OrganisationService& organisation = *org.organisation;
    std::string key;
    {
        const auto aliceHome = homeFor();
        AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
        ASSERT_NO_FATAL_FAILURE(signInAndStartAMeeting(alice, key));
        EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    }
    testsupport::VideoEnginePeer& room = *organisation.meetingEngine(key);
    const std::string roomNumber = organisation.meeting(key)->room;

    // Bob, not signed in, joins by the key from his login window.
    const auto bobHome = homeWithCamera();
    {
        AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
        ASSERT_TRUE(bob.waitForLog("login window shown")) << bob.log();
        ASSERT_TRUE(waitForKeyboardFocus()) << bob.log();
        const auto login = windowGeometry();
        ASSERT_TRUE(login);
        const int left = ((*login)[2] - kLoginPanelWidth) / 2, top = ((*login)[3] - kLoginPanelHeight) / 2;
        clickInWindow(*login, left + kModeButton.first, top + kModeButton.second);
        xdotool("type --delay 40 '" + key + "'");
        clickInWindow(*login, left + kJoinButton.first, top + kJoinButton.second);
        ASSERT_TRUE(room.waitForOutput("CONFIRMED", 40)) << room.output() << bob.log();
        EXPECT_TRUE(bob.waitForLog("the guest's meeting " + key + " with " + roomNumber + " opened its call window", 20))
            << bob.log();
        EXPECT_TRUE(videoShowsTheRoom("journey-meeting-guest.png")) << bob.log();
        EXPECT_NE(room.output().find("from=sip:" + kGuest.phone + "@"), std::string::npos)
            << room.output();
        EXPECT_EQ(storeQuery(*bobHome, "select count(*) from UserInfoTab"), "0") << "a guest keeps no account";
        // The keyboard is the video window's, which takes no Ctrl+Q: he quits as the desktop would end him.
        EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
    }

    // Signed in, he joins again from the toolbar's panel.
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
    ASSERT_NO_FATAL_FAILURE(signIn(bob, kBob));
    const auto panel = openMeetingPanel();
    ASSERT_TRUE(panel) << bob.log();
    clickAt((*panel)[0] + kPanelField.first, (*panel)[1] + kPanelField.second);
    xdotool("type --delay 40 '" + key + "'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(room.output(), "CONFIRMED") >= 2; }, 40))
        << room.output() << bob.log();
    EXPECT_TRUE(videoShowsTheRoom("journey-meeting-toolbar.png")) << bob.log();
    const auto joined = organisation.meeting(key)->joined;
    EXPECT_EQ(joined, std::vector<std::string>{kBob.phone}) << "the toolbar's join is reported";
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

// While her own meeting is open, carol's call first asks alice to close it:
// confirmed, the meeting stops at the organisation and the call's prompt shows.
TEST_F(MeetingJourneyTest, ACallDuringAlicesOwnMeetingAsksToCloseItAndRingsOnceClosed) {
    testsupport::OrganisationService& organisation = *org.organisation;
    std::string key;
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAndStartAMeeting(alice, key));

    testsupport::Baresip carol({.user = kCarol.phone, .registrar = org.kamailio.registrar("udp"),
                                .domain = org.kamailio.domain(), .password = org.kamailio.password(),
                                .autoAnswer = false});
    ASSERT_TRUE(carol.start()) << carol.error();
    ASSERT_TRUE(carol.command("dial", "sip:" + kAlice.phone + "@" + org.kamailio.domain()));
    ASSERT_TRUE(alice.waitForLog("an incoming call asks to close the open meeting first", 30)) << alice.log();
    EXPECT_FALSE(showsWindowOfSize(250, 150)) << "no prompt rings before the answer";
    ASSERT_NO_FATAL_FAILURE(dismissSheet("journey-meeting-close-question.png"));
    ASSERT_TRUE(waitFor([&] { return !organisation.meeting(key)->running; }, 20)) << alice.log();
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 20)) << alice.log();
    ASSERT_TRUE(shoot("journey-meeting-closed-prompt.png"));
    ASSERT_TRUE(carol.command("hangup"));
    EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(250, 150); }, 20)) << alice.log();
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
