// A meeting with video: alice makes her meeting key from the toolbar's
// meeting panel and starts the meeting; the organisation opens its room, a
// conference engine process answering the room's number at the registrar
// (its camera a solid orange). Bob joins by the key from his login window
// as a guest, then, signed in, from the toolbar: each time a call window
// comes to the front and the video window shows the room's picture. While
// her own meeting is open, a call to alice first asks her to close it.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "testsupport/VideoEnginePeer.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The meeting panel: its key field, and its three buttons along the bottom.
constexpr std::pair<int, int> kPanelField{160, 27}, kCreateButton{53, 77}, kStartButton{267, 77};
// The login window's panel: the mode button, the key field and the join button.
constexpr std::pair<int, int> kModeButton{415, 185}, kJoinButton{250, 255};
constexpr int kRoomColour[] = {0xE0, 0x80, 0x20};

bool nearRoomColour(const plat::Color& c) {
    return std::abs(int(c.red * 255) - kRoomColour[0]) < 24 && std::abs(int(c.green * 255) - kRoomColour[1]) < 24 &&
           std::abs(int(c.blue * 255) - kRoomColour[2]) < 24;
}

class MeetingJourneyTest : public JourneyTest {
protected:
    // Bob, not signed in, joins by the key from his login window: the room
    // answers the guest and his video window shows its picture.
    void guestJoinsFromTheLoginWindow(Home& home, const std::string& key, testsupport::VideoEnginePeer& room,
                                      const std::string& shot) {
        AppRun bob(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_TRUE(bob.waitForLog("login window shown")) << bob.log();
        ASSERT_TRUE(waitForKeyboardFocus()) << bob.log();
        const auto login = windowGeometry();
        ASSERT_TRUE(login);
        const int left = ((*login)[2] - kLoginPanelWidth) / 2, top = ((*login)[3] - kLoginPanelHeight) / 2;
        const size_t answered = testsupport::occurrences(room.output(), "CONFIRMED");
        clickInWindow(*login, left + kModeButton.first, top + kModeButton.second);
        xdotool("type --delay 40 '" + key + "'");
        clickInWindow(*login, left + kJoinButton.first, top + kJoinButton.second);
        ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(room.output(), "CONFIRMED") > answered; }, 40))
            << room.output() << bob.log();
        const std::string roomNumber = org.organisation->meeting(key)->room;
        EXPECT_TRUE(bob.waitForLog("the guest's meeting " + key + " with " + roomNumber + " opened its call window", 20))
            << bob.log();
        EXPECT_TRUE(videoShowsTheRoom(shot)) << bob.log() << room.output();
        EXPECT_NE(room.output().find("from=sip:" + kGuest.phone + "@"), std::string::npos) << room.output();
        EXPECT_EQ(storeQuery(home, "select count(*) from UserInfoTab"), "0") << "a guest keeps no account";
        // The video window came up without taking his keyboard: his login window still holds it.
        EXPECT_TRUE(waitForKeyboardFocus(5)) << "the video window took the keyboard";
        EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
    }
    // Bob, signed in, joins by the key from the toolbar's panel; the room shows. The run, still in the meeting.
    std::unique_ptr<AppRun> signedInJoinFromTheToolbar(Home& home, const std::string& key,
                                                       testsupport::VideoEnginePeer& room, const std::string& shot) {
        auto bob = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, home, x.display());
        signIn(*bob, kBob);
        if (HasFatalFailure()) return bob;
        const auto panel = openMeetingPanel();
        EXPECT_TRUE(panel) << bob->log();
        if (!panel) return bob;
        const size_t answered = testsupport::occurrences(room.output(), "CONFIRMED");
        clickAt((*panel)[0] + kPanelField.first, (*panel)[1] + kPanelField.second);
        xdotool("type --delay 40 '" + key + "'");
        xdotool("key Return");
        EXPECT_TRUE(waitFor([&] { return testsupport::occurrences(room.output(), "CONFIRMED") > answered; }, 40))
            << room.output() << bob->log();
        EXPECT_TRUE(videoShowsTheRoom(shot)) << bob->log();
        return bob;
    }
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
        ASSERT_TRUE(closeAlertWithReturn("Meeting"));
    }
    // The same when the keyboard went to the main window behind the sheet, as
    // the manager hands it back when another window closes or on a loaded
    // machine's late focus change: the sheet takes it from there. (Before the
    // room's window shows: the sheet's parent comes to the front with it.)
    void dismissSheetAfterTheMainWindowTookTheKeyboard(const std::string& shot) {
        if (const auto ids = shownWindowIds(x, "--name '^Lumoro Phone$'"); !ids.empty())
            xdotool("windowfocus --sync " + ids.front());
        dismissSheet(shot);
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
        ASSERT_NO_FATAL_FAILURE(dismissSheetAfterTheMainWindowTookTheKeyboard("journey-meeting-key-made.png"));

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

    // The room's own call to alice, answered by her client unseen: its call id at the room.
    void theRoomCallsAliceIn(testsupport::VideoEnginePeer& room, const AppRun& alice, std::string& call) {
        std::smatch calling;
        std::string output;
        ASSERT_TRUE(waitFor([&] {
            output = room.output();
            return std::regex_search(output, calling, std::regex("CALLING host=" + kAlice.phone + " call=([0-9]+)"));
        }, 20)) << output;
        call = calling[1].str();
        ASSERT_TRUE(waitFor([&] { return room.output().find("CONFIRMED call=" + call + "\n") != std::string::npos; }, 30))
            << room.output() << alice.log();
    }
    // Alice starts her meeting in an organisation whose rooms call their owner
    // in: she is in the room's call (its id at the room) and sees its picture.
    void startAMeetingSheIsCalledInto(AppRun& alice, std::string& key, std::string& call, const std::string& shot) {
#ifdef LUMORO_VIDEOENGINE_PEER
        org.organisation->bridgeMeetings({LUMORO_VIDEOENGINE_PEER, "0xE08020", true});
#endif
        ASSERT_NO_FATAL_FAILURE(signInAndStartAMeeting(alice, key));
        testsupport::VideoEnginePeer& room = *org.organisation->meetingEngine(key);
        ASSERT_NO_FATAL_FAILURE(theRoomCallsAliceIn(room, alice, call));
        EXPECT_TRUE(waitFor([&] { return aliceIsInTheRoom(key); }, 10)) << "kamailio holds no call of the room to alice";
        // She has no camera of her own: the room's picture shows all the same.
        EXPECT_TRUE(videoShowsTheRoom(shot)) << alice.log() << room.output();
        EXPECT_NO_FATAL_FAILURE(theVideoWindowIsCentredOnTheScreen(alice));
    }
    // The room's 1280 by 720 pictures ask the engine for a 1408 by 792
    // window in the screen's top left corner, over the main window: it opens
    // centred on the screen instead, fitted to it, above the main window.
    void theVideoWindowIsCentredOnTheScreen(AppRun& app) {
        ASSERT_TRUE(app.waitForLog("a 1408x792 video window is placed at", 10)) << app.log();
        const auto shown = windowsNamed("Lumoro video");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NO_FATAL_FAILURE(opensCentredOnTheScreenOver(app, shown.front().id, 1408, 792));
    }
    // Whether kamailio holds a confirmed call of the meeting's room to alice.
    bool aliceIsInTheRoom(const std::string& key) {
        const std::string roomNumber = org.organisation->meeting(key)->room;
        for (const auto& dialog : org.kamailio.dialogs())
            if (dialog.confirmed() && dialog.to.find(kAlice.phone) != std::string::npos &&
                dialog.from.find(roomNumber) != std::string::npos)
                return true;
        return false;
    }
    // The client's user defaults kept in the HOME; an empty object for none.
    static plat::Value userDefaults(const Home& home) {
        std::ifstream in(home.dir / ".config/Lumoro Phone/user-defaults.json");
        std::stringstream text;
        text << in.rdbuf();
        const plat::Value read = plat::readJson(text.str()).value_or(plat::Value::object());
        return read.is_object() ? read : plat::Value::object();
    }
    // Points the HOME at another run of the organisation as the demo does at
    // its start: the servers' settings replaced, the others the client keeps left as they are.
    static void pointAt(Home& home, const testsupport::OrganisationService& organisation) {
        plat::Value merged = userDefaults(home);
        const plat::Value settings = organisation.settings();
        for (const auto& [name, value] : settings.items()) merged[name] = value;
        merged["control.port"] = 0;
        home.setting(plat::writeJson(merged));
    }
    // Quits by Ctrl+Q from the main window, brought to the front before each
    // press: the room's video window may come up over it.
    std::optional<int> quitFromTheMainWindow(AppRun& app) {
        std::optional<int> status;
        waitFor([&] {
            if (const auto ids = shownWindowIds(x, "--name '^Lumoro Phone$'"); !ids.empty()) {
                raiseWindow(ids.front());
                xdotool("windowfocus --sync " + ids.front());
            }
            xdotool("key ctrl+q");
            return (status = app.wait(3)).has_value();
        }, 30);
        return status;
    }
    // True once the video window shows the room's orange over its middle.
    bool videoShowsTheRoom(const std::string& shot) { return videoShowsTheRoomOn(x, shot); }
    bool videoShowsTheRoomOn(testsupport::Xvfb& screen, const std::string& shot) {
        return waitFor([&] {
            const auto shown = windowsNamedOn(screen, "Lumoro video");
            if (shown.empty()) return false;
            const auto& g = shown.front().geometry;
            const std::string file = shots() + "/" + shot;
            const auto pixels = screen.screenshot(file) ? ScreenPixels::load(file) : std::nullopt;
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

    // Bob, not signed in, joins by the key from his login window; signed in, he joins again from the toolbar's panel.
    const auto bobHome = homeWithCamera();
    ASSERT_NO_FATAL_FAILURE(guestJoinsFromTheLoginWindow(*bobHome, key, room, "journey-meeting-guest.png"));
    const auto bob = signedInJoinFromTheToolbar(*bobHome, key, room, "journey-meeting-toolbar.png");
    ASSERT_FALSE(HasFatalFailure());
    const auto joined = organisation.meeting(key)->joined;
    EXPECT_EQ(joined, std::vector<std::string>{kBob.phone}) << "the toolbar's join is reported";
    EXPECT_EQ(bob->stop(SIGTERM), 0) << bob->log();
}

// F18: alice, on her own screen, makes her key and starts her meeting; the
// room calls her in and her video window shows its picture, though she has
// no camera. A minute later (the flow's own wait) bob joins by the key from
// his login window as a guest, and again signed in from the toolbar: the
// room's pictures have run on since its start, so each late join sees them
// through the key frame it asks for (or the room's next own one), while
// alice stays in the room.
TEST_F(MeetingJourneyTest, BobJoiningAMinuteAfterTheStartSeesTheRoomAsAGuestAndSignedIn) {
    testsupport::OrganisationService& organisation = *org.organisation;
#ifdef LUMORO_VIDEOENGINE_PEER
    organisation.bridgeMeetings({LUMORO_VIDEOENGINE_PEER, "0xE08020", true});
#endif
    UserScreen aliceScreen;
    ASSERT_TRUE(aliceScreen.start()) << aliceScreen.error();
    const std::string onAlices = aliceScreen.env() + "xdotool ";
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, aliceScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(aliceScreen, alice, kAlice));
    ASSERT_TRUE(alice.waitForLog(kDirectoryLoaded, 20)) << alice.log();
    const auto openPanel = [&] {
        std::optional<std::array<int, 4>> panel;
        waitFor([&] {
            const auto main = mainWindowOn(aliceScreen);
            if (main) clickOn(aliceScreen, *main, kMeetingKeyItemX, kToolbarY);
            return waitFor([&] { return (panel = shownWindowOfSizeOn(aliceScreen, kPanelWidth, kPanelHeight)).has_value(); }, 2);
        }, 15);
        return panel;
    };
    auto panel = openPanel();
    ASSERT_TRUE(panel) << alice.log();
    clickOn(aliceScreen, *panel, kCreateButton.first, kCreateButton.second);
    ASSERT_TRUE(waitFor([&] { return !organisation.meetingKeysOf(kAlice.phone).empty(); }, 20)) << alice.log();
    const std::string key = organisation.meetingKeysOf(kAlice.phone).front();
    ASSERT_TRUE(alice.waitForLog("shows \"meeting key:" + key + "\"", 20)) << alice.log();
    testsupport::runCommand(onAlices + "key Return");
    panel = openPanel();
    ASSERT_TRUE(panel) << alice.log();
    clickOn(aliceScreen, *panel, kStartButton.first, kStartButton.second);
    ASSERT_TRUE(alice.waitForLog("shows \"The meeting has started\"", 30)) << alice.log();
    testsupport::runCommand(onAlices + "key Return");

    ASSERT_TRUE(waitFor([&] { return organisation.meetingEngine(key) != nullptr; }, 10));
    testsupport::VideoEnginePeer& room = *organisation.meetingEngine(key);
    std::string aliceCall;
    ASSERT_NO_FATAL_FAILURE(theRoomCallsAliceIn(room, alice, aliceCall));
    EXPECT_TRUE(waitFor([&] { return aliceIsInTheRoom(key); }, 10)) << "kamailio holds no call of the room to alice";
    EXPECT_TRUE(videoShowsTheRoomOn(aliceScreen, "journey-meeting-host.png")) << alice.log() << room.output();

    // A minute of the meeting before anyone joins.
    const auto joinAt = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    ASSERT_TRUE(waitFor([&] { return std::chrono::steady_clock::now() >= joinAt; }, 90));
    ASSERT_TRUE(organisation.meeting(key)->running);

    // Bob, not signed in, joins by the key from his login window; signed in, he joins again from the toolbar's panel.
    const auto bobHome = homeWithCamera();
    ASSERT_NO_FATAL_FAILURE(guestJoinsFromTheLoginWindow(*bobHome, key, room, "journey-meeting-late-guest.png"));
    const auto bob = signedInJoinFromTheToolbar(*bobHome, key, room, "journey-meeting-late-toolbar.png");
    ASSERT_FALSE(HasFatalFailure());
    // His requests were answered with key frames, and they came one at a time, not with every dropped picture.
    const std::string asked = "asking for a key frame";
    // The room reports its calls every 5 s, so the answer to an ask shows at its next report.
    if (bob->log().find(asked) != std::string::npos)
        EXPECT_TRUE(waitFor([&] { return std::regex_search(room.output(), std::regex("keyAsks=[1-9]")); }, 15))
            << room.output();
    EXPECT_LE(testsupport::occurrences(bob->log(), asked), 3u) << bob->log();
    EXPECT_TRUE(aliceIsInTheRoom(key)) << "alice left the room";
    EXPECT_TRUE(videoShowsTheRoomOn(aliceScreen, "journey-meeting-host-with-bob.png")) << alice.log();
    EXPECT_EQ(bob->stop(SIGTERM), 0) << bob->log();
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
}

// F18's host: a room that calls its owner in as the meeting starts (with
// the key as the conference number) is answered by alice's client by
// itself, and she stays in that call: its quiet slides line no longer ends
// it after the video engine's 30 s silence.
TEST_F(MeetingJourneyTest, TheRoomCallsAliceInAndSheStaysInItsCall) {
    std::string key, call;
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    ASSERT_NO_FATAL_FAILURE(startAMeetingSheIsCalledInto(alice, key, call, "journey-meeting-host-called-in.png"));
    testsupport::VideoEnginePeer& room = *org.organisation->meetingEngine(key);
    const auto inTheRoom = [&] { return aliceIsInTheRoom(key); };
    // The room reports its calls every 5 s: eight reports are 40 s in the call, past the silence report.
    const std::string sent = "SENT call=" + call + " ";
    EXPECT_TRUE(waitFor([&] { return testsupport::occurrences(room.output(), sent) >= 8; }, 60)) << room.output();
    EXPECT_EQ(room.output().find("ENDED call=" + call + "\n"), std::string::npos) << room.output() << alice.log();
    EXPECT_EQ(alice.log().find("onVideoReceiveTimeout"), std::string::npos) << alice.log();
    EXPECT_TRUE(inTheRoom()) << "alice left the room";
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
}

// F18's last part: alice starts her meeting and her room calls her in, as
// the demo's rooms do; she quits, and the demo starts again (a new
// organisation on the same HOME, no longer running her meeting). Her stored
// account signs in, the meeting she left marked open is found closed, and
// bob's call rings at her prompt without asking her to close a meeting; her
// own call rings at his end.
TEST_F(MeetingJourneyTest, AfterTheDemoStartsAgainBobsCallRingsAtAlicesPromptAndHersReachesHim) {
    if (!testsupport::Baresip::available()) GTEST_SKIP() << "baresip is not installed";
    std::string key, call;
    const auto aliceHome = homeFor();
    {
        AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
        ASSERT_NO_FATAL_FAILURE(startAMeetingSheIsCalledInto(alice, key, call, "journey-meeting-host-before-quitting.png"));
        EXPECT_EQ(quitFromTheMainWindow(alice), 0) << alice.log();
    }
    ASSERT_EQ(userDefaults(*aliceHome).value("StartMeetingKey", std::string()), "1")
        << "the quit forgot the open meeting by itself";

    // The demo starts again: its servers go and new ones start, with the
    // same colleagues and passwords; her meeting does not run there.
    org.kamailio.stop();
    org.service.stop();
    WalkOrganisation again(false);
    ASSERT_TRUE(again.start()) << again.kamailio.error();
    ASSERT_FALSE(again.organisation->meeting(key) && again.organisation->meeting(key)->running);
    pointAt(*aliceHome, *again.organisation);

    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    ASSERT_TRUE(alice.waitForLog("main window shown", 40)) << alice.log();
    ASSERT_TRUE(alice.waitForLog("the meeting " + key + " marked open no longer runs", 30)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return !userDefaults(*aliceHome).contains("StartMeetingKey"); }, 10))
        << plat::writeJson(userDefaults(*aliceHome));
    ASSERT_TRUE(waitFor([&] { return !again.kamailio.bindings(kAlice.phone).empty(); }, 30))
        << again.kamailio.log() << alice.log();

    // Bob's call: her prompt shows, with no question about a meeting.
    testsupport::Baresip bob({.user = kBob.phone, .registrar = again.kamailio.registrar("udp"),
                              .domain = again.kamailio.domain(), .password = again.kamailio.password(),
                              .autoAnswer = false});
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:" + kAlice.phone + "@" + again.kamailio.domain()));
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(kPromptWidth, kPromptHeight); }, 30)) << alice.log();
    ASSERT_TRUE(shoot("journey-meeting-after-restart-prompt.png"));
    EXPECT_EQ(alice.log().find("Do you have a"), std::string::npos) << alice.log();
    EXPECT_EQ(alice.log().find("asks to close the open meeting"), std::string::npos) << alice.log();
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(kPromptWidth, kPromptHeight); }, 20)) << alice.log();

    // Her call from the dial pad rings at his end.
    const auto pad = openDialpad();
    ASSERT_TRUE(pad) << alice.log();
    const size_t rung = testsupport::occurrences(bob.log(), "Incoming call");
    dialFromThePad(*pad, kBob.phone);
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(bob.log(), "Incoming call") > rung; }, 30))
        << bob.log() << alice.log();
    // His refusal of the ringing call is told to her; the alert goes before she quits.
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(alice.waitForLog("the call to " + kBob.phone + " failed: 486", 20)) << alice.log();
    ASSERT_TRUE(dismissAlert("Call failed")) << alice.log();
    EXPECT_EQ(quitFromTheMainWindow(alice), 0) << alice.log();
}

// A key the service never made: the join is refused, the panel's alert
// shows the service's message and nobody is called.
TEST_F(MeetingJourneyTest, AKeyTheServiceDoesNotKnowIsToldAndCallsNobody) {
    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
    ASSERT_NO_FATAL_FAILURE(signIn(bob, kBob));
    const auto panel = openMeetingPanel();
    ASSERT_TRUE(panel) << bob.log();
    clickAt((*panel)[0] + kPanelField.first, (*panel)[1] + kPanelField.second);
    xdotool("key ctrl+a");
    xdotool("type --delay 40 '700000001'");
    xdotool("key Return");
    ASSERT_TRUE(bob.waitForLog("shows \"No meeting has this key\"", 20)) << bob.log();
    ASSERT_NO_FATAL_FAILURE(dismissSheet("journey-meeting-unknown-key.png"));
    EXPECT_EQ(org.kamailio.countInLog("REQ INVITE"), 0u) << org.kamailio.log();
    EXPECT_EQ(quitWithCtrlQ(bob), 0) << bob.log();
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
