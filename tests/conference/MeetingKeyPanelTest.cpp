// The meeting-key panel against a loopback service: joining sets the capture
// size before it calls, reports the join and keeps what it learned; the
// refusal while the user's own meeting runs; creating keys; the start and
// stop button that follows the meeting status; the resolution tables.

#include <gtest/gtest.h>

#include "ConferenceTestSupport.h"
#include "conference/links/ConferenceEntryPoints.h"
#include "conference/meeting/MeetingDefaults.h"
#include "conference/meeting/ShowMeetingKeyViewController.h"
#include "foundation/Notification.h"
#include "platform/ui/EventSynthesis.h"
#include "uikit/menus/OVPopover.h"

using namespace lumoro;
using conftest::ConferenceTest;
using testsupport::Reply;
namespace keys = meeting_defaults;

namespace {

// Builds the service's listing reply: keyList({"a", "b"}) gives results of [{"meeting_key": "a"},
// {"meeting_key": "b"}]. Starting from array() keeps results an empty array, not null, when there
// are no keys.
plat::Value keyList(const std::vector<std::string>& keys) {
    plat::Value results = plat::Value::array();
    for (const auto& key : keys) results.push_back({{"meeting_key", key}});
    return {{"status", "ok"}, {"results", results}};
}

class MeetingPanelTest : public ConferenceTest {
protected:
    void SetUp() override {
        ConferenceTest::SetUp();
        // press() sends its mouse events through a window, so the panel is placed in a real one.
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 320, 100));
        window->makeKeyAndOrderFront();
        // The shared pointer serves as the observer's identity. The handler captures the fixture,
        // so TearDown has to remove it before the fixture goes away.
        Notification::addObserver(observer, WHATSUP_UPDATE, [this](const NotificationEvent&) { ++whatsUp; });
    }
    void TearDown() override {
        Notification::removeObserver(observer);
        ConferenceTest::TearDown();
    }
    // Answers the status of each key from the map ("0" for others).
    void statuses(std::map<std::string, std::string> running) {
        // The handler keeps its own copy of the map, since it runs long after this method has
        // returned. A request without a meeting_key looks up the empty string. Calling statuses
        // again with an empty map makes every key report "0".
        answer("getMeetingStatus", [running](const testsupport::RecordedRequest& request) {
            auto found = running.find(request.field("meeting_key").value_or(""));
            return Reply::json({{"status", "ok"}, {"meeting_status", found == running.end() ? "0" : found->second}});
        });
    }
    // Stored defaults and canned answers have to be in place before this call, because the panel
    // reads its key and asks for the status as it loads. The controller is kept in the fixture, so
    // the returned reference stays valid for the test.
    MeetingKeyView& open() {
        controller = OVViewController::make<ShowMeetingKeyViewController>(plat::Rect(0, 0, 320, 100), links);
        controller->clear();  // no panel yet: nothing happens
        window->contentView()->addSubview(controller->view());
        return *controller->meetingKeyView();
    }
    void press(OVButton& button) {
        // The point lies halfway across the button and 20 units along its height, given in the
        // button's own coordinates and then converted to the window's.
        plat::Point point = button.convertPointToWindow({button.frame().size.width / 2, 20});
        plat::synth::mouseDown(*window, point);
        plat::synth::mouseUp(*window, point);
    }
    std::string stored(const char* key) { return defaults->string(key); }

    std::unique_ptr<plat::Window> window;
    std::shared_ptr<ShowMeetingKeyViewController> controller;
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    int whatsUp = 0;
};

TEST_F(MeetingPanelTest, JoinSetsTheCaptureSizeBeforeItCallsAndKeepsTheMeeting) {
    defaults->set(keys::kMeetingKey, "MK12345");
    // join_host comes as a number here and as a string in other tests. Both have to end up as
    // text, as the "8001" checks below show.
    answer("getJoinMeetingInfo",
           Reply::json({{"status", "ok"},
                        {"results", {{"join_host", 8001}, {"origin_host", "9001"}, {"resolution", "720p"}}}}));
    MeetingKeyView& panel = open();
    EXPECT_EQ(panel.meetingKeyField()->stringValue(), "MK12345");
    press(*panel.joinMeetingKeyButton());
    // The service's answer arrives through the event loop. Two steps are expected: the capture
    // size and the call.
    ASSERT_TRUE(uitest::pumpUntil([&] { return telephony->steps.size() == 2; }, 10));
    // Comparing the whole list also fixes the order, so a call placed before the size was set
    // would fail here.
    EXPECT_EQ(telephony->steps,
              (std::vector<std::string>{"video 1280x720 0 0", "call 8001 video=1 header=0 monitor=0 conf=MK12345"}));
    EXPECT_EQ(requestsAt("getJoinMeetingInfo").front().field("meeting_key"), "MK12345");

    auto report = waitFor("updateJoinMeetingInfo");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->field("operate"), "join");
    EXPECT_EQ(report->field("meeting_key"), "MK12345");
    EXPECT_EQ(report->field("lumoro_id"), conftest::kOwnNumber);

    ASSERT_EQ(callScreens->opened.size(), 1u);
    // Hides the fixture's window for the rest of this test.
    const MeetingCallWindowRequest& window = callScreens->opened.front();
    EXPECT_EQ(window.mCallType, 2);
    EXPECT_EQ(window.mCallPhone, "8001");
    EXPECT_EQ(window.mCallid, telephony->nextCallId);
    EXPECT_TRUE(window.mHasIncomingVideo);
    EXPECT_EQ(window.mMeetingHostID, "8001");
    EXPECT_EQ(window.mMeetingKey, "MK12345");
    EXPECT_EQ(window.windowLevel, 101);
    EXPECT_EQ(whatsUp, 1);

    // A second UserDefaults opened on the same file shows that the values were written to disk and
    // not just held in memory.
    plat::UserDefaults reread(defaults->file());
    EXPECT_EQ(reread.string(keys::kMeetingKey), "MK12345");
    EXPECT_EQ(reread.string(keys::kMeetingKeyNumber), "MK12345");
    EXPECT_EQ(reread.string(keys::kJoinHost), "8001");
    EXPECT_EQ(reread.string(keys::kOriginHost), "9001");
}

TEST_F(MeetingPanelTest, ResolutionsMapToCaptureSizesAndNoneGivesVga) {
    struct Case {
        std::optional<std::string> resolution;
        keys::CaptureSize size;
    };
    // An unknown name such as "4K" and a missing one both fall back to 640x480.
    for (const Case& c : std::vector<Case>{{"QVGA", {320, 240}}, {"VGA", {640, 480}}, {"720p", {1280, 720}},
                                           {"1080p", {1920, 1080}}, {"4K", {640, 480}}, {std::nullopt, {640, 480}}})
        EXPECT_EQ(keys::captureSizeForResolution(c.resolution), c.size) << c.resolution.value_or("none");

    // Takes the fallback through a real join: the reply has no resolution, so the first step has
    // to be 640x480.
    answer("getJoinMeetingInfo", Reply::json({{"status", "ok"}, {"results", {{"join_host", "8002"}}}}));
    MeetingKeyView& panel = open();
    panel.meetingKeyField()->setStringValue(std::string("MK2"));
    // action() returns the field's handler and the second pair of parentheses runs it.
    panel.meetingKeyField()->action()();  // Return in the field joins
    ASSERT_TRUE(uitest::pumpUntil([&] { return telephony->steps.size() == 2; }, 10));
    EXPECT_EQ(telephony->steps[0], "video 640x480 0 0");
}

TEST_F(MeetingPanelTest, JoinRefusesWhileTheUsersOwnMeetingRunsAndWithoutAHost) {
    // This flag marks the user's own meeting as running, and it is enough to block a join.
    defaults->set(keys::kStartMeetingKey, "1");
    MeetingKeyView& panel = open();
    panel.meetingKeyField()->setStringValue(std::string("OTHER-KEY"));
    panel.actionJoinMeetingKey();
    // Checked without pumping, since the refusal is raised inside the call itself, before any
    // request is sent.
    ASSERT_EQ(shell->alerts.size(), 1u);
    EXPECT_EQ(shell->alerts[0].first, LocalizedStringTable::lookup("meeting"));
    EXPECT_EQ(shell->alerts[0].second, "会议已开启");

    defaults->remove(keys::kStartMeetingKey);
    // A reply with status ok but a null join_host still counts as having no host: an alert appears
    // and no call is placed.
    answer("getJoinMeetingInfo", Reply::json({{"status", "ok"}, {"results", {{"join_host", nullptr}}}}));
    panel.actionJoinMeetingKey();
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->alerts.size() == 2; }, 10));
    answer("getJoinMeetingInfo", Reply::json({{"status", "no"}, {"code", "4"}, {"message", "No such meeting"}}));
    panel.actionJoinMeetingKey();
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->alerts.size() == 3; }, 10));
    EXPECT_EQ(shell->alerts[2].second, "No such meeting");
    // Leaves time for a late call or window to turn up before the checks that there is none.
    uitest::pumpFor(0.1);
    // One request for the null host and one for the unknown meeting. The join refused at the start
    // sent none.
    EXPECT_EQ(requestsAt("getJoinMeetingInfo").size(), 2u);
    EXPECT_TRUE(telephony->steps.empty());
    EXPECT_TRUE(callScreens->opened.empty());
}

TEST_F(MeetingPanelTest, CreatingKeysFillsTheFieldWithTheNewOrTheExistingKeys) {
    answer("createMeetingKey", Reply::json({{"status", "ok"}, {"results", {{"meeting_key", "NEW1"}}}}));
    MeetingKeyView& panel = open();
    // The field has two uses here: its text is sent as the description, and the new key then
    // replaces it.
    panel.meetingKeyField()->setStringValue(std::string("my description"));
    panel.actionCreateMeetingKey();
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->alerts.size() == 1; }, 10));
    EXPECT_EQ(shell->alerts[0].second, "meeting key:NEW1");
    EXPECT_EQ(requestsAt("createMeetingKey")[0].field("desc"), "my description");
    EXPECT_EQ(requestsAt("createMeetingKey")[0].field("priority"), "5");
    EXPECT_EQ(panel.meetingKeyField()->stringValue(), "NEW1");

    // Code 2 makes the panel fetch the existing keys. It joins them with commas, so a and b appear
    // as "a,b" in the alert, the field and the defaults.
    answer("createMeetingKey", Reply::json({{"status", "fail"}, {"code", "2"}}));
    answer("getMeetingKeys", Reply::json(keyList({"a", "b"})));
    panel.actionCreateMeetingKey();
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->alerts.size() == 2; }, 10));
    EXPECT_EQ(shell->alerts[1].second, "meeting key:a,b");
    EXPECT_EQ(panel.meetingKeyField()->stringValue(), "a,b");
    EXPECT_EQ(stored(keys::kMeetingKey), "a,b");

    // No keys after all: nothing shown, the field kept.
    answer("getMeetingKeys", Reply::json(keyList({})));
    // Earlier steps have already listed keys, so the wait below is for one request more than the
    // count so far.
    size_t listings = requestsAt("getMeetingKeys").size();
    panel.actionCreateMeetingKey();
    ASSERT_TRUE(waitFor("getMeetingKeys", listings + 1));
    // The listing has been requested but its answer may still be on the way. The pause gives an
    // unwanted alert the chance to appear.
    uitest::pumpFor(0.2);
    EXPECT_EQ(shell->alerts.size(), 2u);
    EXPECT_EQ(panel.meetingKeyField()->stringValue(), "a,b");

    // With a code other than 2 the service's message is shown.
    answer("createMeetingKey", Reply::json({{"status", "fail"}, {"code", "7"}, {"message", "Not allowed"}}));
    panel.actionCreateMeetingKey();
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->alerts.size() == 3; }, 10));
    EXPECT_EQ(shell->alerts[2].second, "Not allowed");
}

TEST_F(MeetingPanelTest, TheThirdButtonFollowsTheStatusOfTheFieldsKey) {
    defaults->set(keys::kMeetingKey, "K1");
    answer("getMeetingKeys", Reply::json(keyList({"K0", "K1"})));
    statuses({{"K1", "1"}});
    MeetingKeyView& panel = open();
    ASSERT_TRUE(uitest::pumpUntil([&] { return panel.startButtonStops(); }, 10));
    EXPECT_EQ(panel.startMeetingKeyButton()->text(), LocalizedStringTable::lookup("Stop Meeting"));
    // The listing holds K0 and K1, yet only the key in the field has its status asked for.
    EXPECT_EQ(requestsAt("getMeetingStatus").size(), 1u);

    // Set before the press, so that the status read after stopping finds K1 no longer running and
    // the button turns back to start.
    statuses({});
    press(*panel.startMeetingKeyButton());
    auto stop = waitFor("stopMeeting");
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->field("meeting_key"), "K1");
    EXPECT_EQ(stop->field("platform"), "mac");
    ASSERT_TRUE(uitest::pumpUntil([&] { return !panel.startButtonStops(); }, 10));
    EXPECT_EQ(panel.startMeetingKeyButton()->text(), LocalizedStringTable::lookup("Start Meeting"));
}

TEST_F(MeetingPanelTest, StartSendsTheSettingsResolutionAndMarksTheMeetingStarted) {
    MeetingKeyView& panel = open();
    panel.meetingKeyField()->setStringValue(std::string("K5"));
    struct Case {
        std::optional<std::string> setting;
        std::string sent;
    };
    // Numbers the startMeeting requests, so each round waits for its own request and not for one
    // from an earlier round.
    size_t count = 0;
    // The saved setting is a label, the sent value a short name: "WUGA(1920x1080)" becomes
    // "1080p". An unset or unknown setting becomes "VGA". The unset case has to come first,
    // because a saved setting stays for the rounds after it.
    for (const Case& c : std::vector<Case>{{std::nullopt, "VGA"}, {"WUGA(1920x1080)", "1080p"},
                                           {"WXGA(1280x720)", "720p"}, {"QVGA(320x240)", "QVGA"}, {"odd", "VGA"}}) {
        if (c.setting) store->saveSetting(keys::kVideoResolutionSetting, *c.setting);
        panel.actionStartMeetingKey();
        auto start = waitFor("startMeeting", ++count);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->field("resolution"), c.sent) << c.setting.value_or("unset");
        EXPECT_EQ(start->field("platform"), "mac");
    }
    // Every start brings up one alert, so waiting for as many alerts as starts means that all the
    // answers have been handled.
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->alerts.size() == count; }, 10));
    EXPECT_EQ(stored(keys::kStartMeetingKey), "1");
    EXPECT_EQ(stored(keys::kMeetingKeyNumber), "K5");
}

TEST_F(MeetingPanelTest, AStartedMeetingThatNoLongerRunsIsForgotten) {
    defaults->set(keys::kStartMeetingKey, "1");
    defaults->set(keys::kMeetingKeyNumber, "K2");
    // The field holds K9 while the meeting the user started is K2, so the panel has to follow two
    // keys at once.
    defaults->set(keys::kMeetingKey, "K9");
    answer("getMeetingKeys", Reply::json(keyList({"K2", "K9"})));
    statuses({{"K2", "1"}});
    MeetingKeyView& first = open();
    // Two status requests are expected, one for the key in the field and one for the started
    // meeting.
    ASSERT_TRUE(waitFor("getMeetingStatus", 2));
    uitest::pumpFor(0.2);
    EXPECT_EQ(stored(keys::kStartMeetingKey), "1");  // still running
    EXPECT_FALSE(first.startButtonStops());           // the field's K9 does not run

    // From here on no key is running. The next status check has to remove the started flag
    // altogether, and that flag is what blocked joining.
    statuses({});
    first.getMeetingStatus();
    ASSERT_TRUE(uitest::pumpUntil([&] { return !defaults->has(keys::kStartMeetingKey); }, 10));
    // Join works again.
    answer("getJoinMeetingInfo", Reply::json({{"status", "ok"}, {"results", {{"join_host", "8003"}}}}));
    first.actionJoinMeetingKey();
    ASSERT_TRUE(uitest::pumpUntil([&] { return telephony->steps.size() == 2; }, 10));
}

TEST_F(MeetingPanelTest, TheToolbarItemShowsThePanelInAPopoverAgainstTheRightPane) {
    defaults->set(keys::kMeetingKey, "MK777");
    auto pane = std::make_shared<plat::View>(plat::Rect(0, 0, 320, 100));
    window->contentView()->addSubview(pane);
    shell->pane = pane.get();
    // Records what is added to it, so the item's identifier can be checked without a real toolbar.
    struct Toolbar : ConferenceToolbar {
        std::vector<std::string> identifiers;
        std::function<void()> action;
        void addItem(const std::string& identifier, const std::string&, const std::string&,
                     std::function<void()> run) override {
            identifiers.push_back(identifier);
            action = std::move(run);
        }
    } toolbar;
    addMeetingKeyItem(toolbar, links);
    ASSERT_EQ(toolbar.identifiers, std::vector<std::string>{"showMeetingKey"});

    auto popover = showMeetingKey(links);
    // The cast gives null if the popover holds some other controller, which the next assertion
    // catches.
    auto screen = std::dynamic_pointer_cast<ShowMeetingKeyViewController>(popover->viewController());
    ASSERT_TRUE(screen);
    // The popover may build its content later, so the panel is awaited before it is used.
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->meetingKeyView() != nullptr; }, 5));
    EXPECT_EQ(screen->view()->frame().size, plat::Size(320, 100));
    EXPECT_EQ(screen->meetingKeyView()->meetingKeyField()->stringValue(), "MK777");
    uitest::pumpFor(0.1);
    screenshot(*screen->view(), "meeting-key-panel");
    screen->close();
    // Clearing empties the field alone. The stored key has to survive, so that the panel can show
    // it the next time it opens.
    screen->meetingKeyView()->clear();
    EXPECT_EQ(screen->meetingKeyView()->meetingKeyField()->stringValue(), "");
    EXPECT_EQ(stored(keys::kMeetingKey), "MK777");
}

}  // namespace
