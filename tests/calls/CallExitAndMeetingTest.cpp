// Leaving a call screen: the end button with and without a meeting, the
// end menu, the two exits of a meeting's upstream switch, the stop of a
// meeting this user started, the video-receive time-out; the meeting-key
// join against the test service; monitor-call messages.

#include "CallScreenFixture.h"
#include "calls/CallScreenNames.h"
#include "foundation/DataEncoding.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Slider.h"
#include "service/control/ResponseAgentStatus.h"
#include "telephony/CallRecord.h"
#include "telephony/TelephonyNames.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/screens/BlockAlert.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;
using testsupport::Reply;

namespace {

constexpr const char* kLeave = "/new/rest/app/token/meeting/updateJoinMeetingInfo";
constexpr const char* kJoinInfo = "/new/rest/app/token/meeting/getJoinMeetingInfo";

class CallExitAndMeetingTest : public CallScreenTest {
protected:
    void SetUp() override {
        CallScreenTest::SetUp();
        service.reply("POST", kLeave, Reply::json({{"status", "ok"}}));
    }

    // A call of the service's list, as placing it makes one.
    void listed(int32_t callId, const std::string& remote) {
        center->setCallVideoWindow(callId, nullptr);
        center->getCallInfo(callId)->set(lumoro::CallRecord::kRemotePhone, remote);
    }
    bool ended(int32_t callId) { return !center->getCallInfo(callId); }

    // A video screen on call 5 to "h" with a second leg 6 to "b", both listed.
    std::shared_ptr<CallViewController> twoLegScreen(bool meeting) {
        listed(5, "h");
        listed(6, "b");
        if (meeting) defaults->set("join_host", "h");
        auto screen = openScreen(CallViewController::kOutgoing, "h", 5, true);
        if (meeting) screen->setMMeetingKey("8800123");
        postStateChange(lumoro::CALL_STATE_CHANGE, 5, "h");
        lumoro::NotificationCenter::defaultCenter().post(lumoro::ADDMUTILVIDEOCALL, {},
                                                         lumoro::CallLegEntry::forCall(6, "b").toUserInfo());
        return screen;
    }

    void postDefault(const char* name, const plat::Value& info) {
        lumoro::NotificationCenter::defaultCenter().post(name, {}, lumoro::UserInfo::fromValue(info));
    }

    // Ends the sheet of an alert so the next one can show.
    void dismiss(const std::shared_ptr<lumoro::BlockAlert>& alert) {
        if (alert && alert->isShowing()) alert->pressButton(0);
        uitest::pumpFor(0.02);
    }
};

}  // namespace

TEST_F(CallExitAndMeetingTest, LeavingAMeetingSwitchesThePartiesBehindThisUserAndEndsEveryLeg) {
    auto screen = twoLegScreen(true);
    screen->doExitCall();
    ASSERT_TRUE(waitForRequest("POST", kLeave));
    uitest::pumpUntil([&] { return ended(5) && ended(6); });
    EXPECT_TRUE(ended(5) && ended(6));
    const auto notes = video->notes();
    EXPECT_EQ(engine->countStartingWith("switch"), 1u);
    EXPECT_EQ(engine->count("switch 6 type0"), 1u) << "only the leg that is not the join host";
    EXPECT_EQ(notes.front(), "settings 640x480 15 0") << "the user's own resolution first";
    auto leave = service.requestsTo("POST", kLeave).front();
    EXPECT_EQ(leave.field("meeting_key"), "8800123");
    EXPECT_EQ(leave.field("operate"), "leave");
    EXPECT_EQ(leave.field("lumoro_id"), "alice");
    EXPECT_TRUE(service.requestsTo("POST", kStopMeetingPath).empty()) << "not a meeting this user started";
    EXPECT_FALSE(screen->mMeetingKey());
    EXPECT_FALSE(defaults->has("join_host"));
    EXPECT_FALSE(screen->callWindow()->isVisible());
    EXPECT_FALSE(screen->isVideo());
}

TEST_F(CallExitAndMeetingTest, AnOwnMeetingIsStoppedUntilTheServiceAgrees) {
    defaults->set("StartMeetingKey", "1");
    defaults->set("meetingkey", "K1");
    service.replySequence("POST", kStopMeetingPath,
                          {Reply::json({{"status", "fail"}, {"message", "Not your meeting"}}),
                           Reply::json({{"status", "ok"}, {"message", "Stopped"}})});
    auto first = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    first->doExitCall();
    ASSERT_TRUE(uitest::pumpUntil([&] { return first->lastAlert() != nullptr; }));
    EXPECT_EQ(first->lastAlert()->informativeText(), "Not your meeting");
    EXPECT_EQ(first->lastAlert()->buttonTitles(), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(defaults->string("StartMeetingKey"), "1");
    EXPECT_EQ(service.requestsTo("POST", kStopMeetingPath).front().field("meeting_key"), "K1");
    dismiss(first->lastAlert());

    auto second = openScreen(CallViewController::kOutgoing, "bob", 4, false);
    second->doExitCall();
    ASSERT_TRUE(uitest::pumpUntil([&] { return second->lastAlert() != nullptr; }));
    EXPECT_EQ(second->lastAlert()->informativeText(), "Stopped");
    EXPECT_FALSE(defaults->has("StartMeetingKey"));
    dismiss(second->lastAlert());
}

TEST_F(CallExitAndMeetingTest, TheUpstreamExitsEndTheOtherLegsOrLeaveThroughTheJoinHost) {
    {
        // Type one with a single leg: nothing is ended, the window closes.
        listed(5, "h");
        auto screen = openScreen(CallViewController::kOutgoing, "h", 5, true);
        postStateChange(lumoro::CALL_STATE_CHANGE, 5, "h");
        screen->doExitCallTypeOne(5);
        uitest::pumpFor(0.05);
        EXPECT_FALSE(ended(5));
        EXPECT_FALSE(screen->callWindow()->isVisible());
        center->endCall(5, false);
    }
    {
        auto screen = twoLegScreen(true);
        screen->doExitCallTypeOne(5);
        uitest::pumpFor(0.05);
        EXPECT_FALSE(ended(5)) << "the upstream call ends from the other side";
        EXPECT_TRUE(ended(6));
        EXPECT_EQ(engine->count("switch 6 type0"), 1u);
        EXPECT_TRUE(screen->mMeetingKey()) << "type one keeps the key";
        center->endCall(5, false);
    }
    video->clear();
    engine->notes.clear();
    {
        auto screen = twoLegScreen(true);
        screen->doExitCallTypeTwo(5);
        ASSERT_TRUE(waitForRequest("POST", kLeave));
        uitest::pumpFor(0.05);
        EXPECT_TRUE(ended(5) && ended(6));
        EXPECT_EQ(engine->countStartingWith("switch"), 1u);
        EXPECT_EQ(engine->count("switch 6 type0"), 1u);
    }
}

TEST_F(CallExitAndMeetingTest, TheEndMenuListsTheLegsAndEndsTheChosenOne) {
    auto screen = twoLegScreen(false);
    plat::MenuPtr menu = screen->attachMenu();
    ASSERT_EQ(menu->itemCount(), 3);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), "Hang up all calls");
    EXPECT_EQ(menu->itemAtIndex(2)->title(), "b");
    screen->exitButton()->click();
    ASSERT_TRUE(screen->menuPopover());
    EXPECT_TRUE(screen->menuPopover()->isShown());
    EXPECT_TRUE(screen->exitButton()->isSelected());
    screen->menuPopover()->close();
    menu->itemAtIndex(2)->perform(menu->itemAtIndex(2));
    EXPECT_TRUE(ended(6));
    EXPECT_FALSE(ended(5));
    ASSERT_EQ(screen->callIdArray().size(), 1u);
    EXPECT_TRUE(screen->callWindow()->isVisible());
    screen->exitButton()->click();  // one leg left: ends at once
    uitest::pumpFor(0.05);
    EXPECT_TRUE(ended(5));
    EXPECT_FALSE(screen->callWindow()->isVisible());
}

// In a meeting, hanging up a member who is not its host sends the member's
// upstream switch and also ends that member's call and removes its entry.
TEST_F(CallExitAndMeetingTest, AMeetingsNonHostMemberHungUpLeavesAndItsCallEnds) {
    auto screen = twoLegScreen(true);
    plat::MenuPtr menu = screen->attachMenu();
    ASSERT_EQ(menu->itemCount(), 3);
    ASSERT_EQ(menu->itemAtIndex(2)->title(), "b");
    menu->itemAtIndex(2)->perform(menu->itemAtIndex(2));
    EXPECT_EQ(engine->count("switch 6 type1"), 1u);
    EXPECT_TRUE(ended(6));
    EXPECT_FALSE(ended(5));
    ASSERT_EQ(screen->callIdArray().size(), 1u);
    EXPECT_EQ(screen->callIdArray()[0].callphone, "h");
    EXPECT_TRUE(screen->callWindow()->isVisible());
    center->endCall(5, false);
}

TEST_F(CallExitAndMeetingTest, AVideoTimeOutEndsOneLegOrTheWholeScreen) {
    auto screen = twoLegScreen(false);
    postDefault(lumoro::TIMEOUTENDPHONE, {{"call_id", "6"}});
    EXPECT_TRUE(ended(6));
    EXPECT_EQ(screen->callIdArray().size(), 1u);
    EXPECT_TRUE(screen->callWindow()->isVisible());

    listed(8, "bob");
    auto audio = openScreen(CallViewController::kOutgoing, "bob", 8, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 8, "bob");
    postDefault(lumoro::TIMEOUTENDPHONE, {{"call_id", "8"}});
    EXPECT_TRUE(ended(8));
    EXPECT_FALSE(audio->callWindow());
    EXPECT_EQ(lumoro::ResponseAgentStatus::shareInstance().getCurrentStatus(), "Out_Talk");
    lumoro::Notification::performData(lumoro::CALL_STATE_DISCONNECTED, nullptr);
    // The two-leg screen's call is still there: the status is its own, not "None".
    EXPECT_EQ(lumoro::ResponseAgentStatus::shareInstance().getCurrentStatus(), "Out_Ring")
        << "the disconnect that follows sets the remaining call's status";
    EXPECT_EQ(screen->callAgentStatus(), "Out_Ring");
    EXPECT_TRUE(audio->isFinished());
}

TEST_F(CallExitAndMeetingTest, AMeetingKeyJoinSetsTheResolutionPlacesTheCallAndWritesTheDefaults) {
    service.reply("POST", kJoinInfo,
                  Reply::json({{"status", "ok"},
                               {"results", {{"join_host", "h7"}, {"origin_host", "o7"}, {"resolution", "720p"}}}}));
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, true);
    screen->actionJoinMeetingKey(std::string("8800123"));
    ASSERT_TRUE(uitest::pumpUntil([&] { return !opener->requests.empty(); }));
    EXPECT_EQ(video->notes().front(), "settings 1280x720 15 0") << "before the call is placed";
    const lumoro::CallWindowRequest& request = opener->requests.front();
    EXPECT_EQ(request.callPhone, "h7");
    EXPECT_EQ(request.meetingKey, "8800123");
    EXPECT_EQ(request.meetingHostId, "h7");
    EXPECT_TRUE(request.hasVideo);
    EXPECT_EQ(request.callType, CallViewController::kOutgoing);
    EXPECT_EQ(defaults->string("meetingkey"), "8800123");
    EXPECT_EQ(defaults->string("origin_host"), "o7");
    EXPECT_EQ(defaults->string("join_host"), "h7");
    auto join = waitForRequest("POST", kLeave);
    ASSERT_TRUE(join);
    EXPECT_EQ(join->field("operate"), "join");

    struct Case {
        plat::Value results;
        const char* settings;
    };
    for (const Case& c : {Case{{{"join_host", "h"}, {"resolution", "QVGA"}}, "settings 320x240 15 0"},
                          Case{{{"join_host", "h"}, {"resolution", "VGA"}}, "settings 640x480 15 0"},
                          Case{{{"join_host", 1234}}, "settings 640x480 15 0"}}) {
        video->clear();
        opener->requests.clear();
        service.reply("POST", kJoinInfo, Reply::json({{"status", "ok"}, {"results", c.results}}));
        screen->actionJoinMeetingKey(std::string("8800123"));
        ASSERT_TRUE(uitest::pumpUntil([&] { return !opener->requests.empty(); }));
        EXPECT_EQ(video->notes().front(), c.settings);
    }
    EXPECT_EQ(opener->requests.front().callPhone, "1234") << "a number is read as its text";
}

TEST_F(CallExitAndMeetingTest, AFailedJoinShowsTheAlertAndPlacesNoCall) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, true);
    service.reply("POST", kJoinInfo, Reply::json({{"status", "fail"}, {"code", "509"}, {"message", "Meeting is full"}}));
    screen->actionJoinMeetingKey(std::string("8800123"));
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->lastAlert() != nullptr; }));
    EXPECT_EQ(screen->lastAlert()->messageText(), "Meeting");
    EXPECT_EQ(screen->lastAlert()->informativeText(), "Meeting is full");
    dismiss(screen->lastAlert());
    // A reply that is no JSON at all, and one without a join host.
    service.reply("POST", kJoinInfo, Reply::text("<html>busy</html>", "text/html", 502));
    screen->actionJoinMeetingKey(std::string("8800123"));
    ASSERT_TRUE(waitForRequest("POST", kJoinInfo, 2));
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->lastAlert() && screen->lastAlert()->isShowing(); }));
    EXPECT_EQ(screen->lastAlert()->informativeText(), "The meeting cannot be joined now. Try again later.");
    dismiss(screen->lastAlert());
    service.reply("POST", kJoinInfo, Reply::json({{"status", "ok"}, {"results", {{"origin_host", "o"}}}}));
    screen->actionJoinMeetingKey(std::string("8800123"));
    ASSERT_TRUE(waitForRequest("POST", kJoinInfo, 3));
    uitest::pumpFor(0.2);
    EXPECT_TRUE(opener->requests.empty());
    EXPECT_EQ(video->count("settings"), 0u);
    EXPECT_FALSE(defaults->has("join_host"));
}

TEST_F(CallExitAndMeetingTest, TheUpstreamSwitchRejoinsOrLeavesTheMeeting) {
    service.reply("POST", kJoinInfo,
                  Reply::json({{"status", "ok"}, {"results", {{"join_host", "h2"}, {"origin_host", "o"}}}}));
    {
        // type0 with one leg: leave, rejoin by key, the old screen stays.
        listed(5, "h");
        auto screen = openScreen(CallViewController::kOutgoing, "h", 5, true);
        screen->setMMeetingKey("8800123");
        postStateChange(lumoro::CALL_STATE_CHANGE, 5, "h");
        postDefault(lumoro::JOINMEETINGAGAIN, {{"callid", "5"}, {"hangup_type", "type0"}});
        ASSERT_TRUE(uitest::pumpUntil([&] { return !opener->requests.empty(); }));
        EXPECT_EQ(opener->requests.front().callPhone, "h2");
        EXPECT_TRUE(screen->callWindow()->isVisible());
        EXPECT_FALSE(ended(5));
        screen->doExitCall();
        uitest::pumpFor(0.05);
    }
    opener->requests.clear();
    service.clearRequests();
    {
        // type1 with two legs: leave, close, end the other leg; no rejoin.
        auto screen = twoLegScreen(true);
        postDefault(lumoro::JOINMEETINGAGAIN, {{"callid", "5"}, {"hangup_type", "type1"}});
        ASSERT_TRUE(waitForRequest("POST", kLeave));
        uitest::pumpUntil([&] { return ended(6); });
        EXPECT_TRUE(ended(6));
        EXPECT_FALSE(ended(5));
        EXPECT_FALSE(screen->callWindow()->isVisible());
        uitest::pumpFor(0.1);
        EXPECT_TRUE(service.requestsTo("POST", kJoinInfo).empty());
        EXPECT_TRUE(opener->requests.empty());
    }
}

TEST_F(CallExitAndMeetingTest, MonitorCallsPutARemoteButtonOnTheBar) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    const plat::Value message = {{"msg_content", lumoro::base64StringFromText("27-x-rand42")}, {"from_uuid", "u1"}};
    postDefault(lumoro::MONITORCALLSTATE, message);
    postDefault(lumoro::MONITORCALLSTATE, message);
    ASSERT_EQ(screen->remoteButtons().size(), 2u);
    EXPECT_EQ(screen->remoteButtons()[1]->frame(), plat::Rect(186, 0, 30, 30));
    EXPECT_EQ(remote->directions, (std::vector<std::string>{"rand42@bob", "rand42@bob"}));
    screen->remoteButtons()[0]->press();
    EXPECT_EQ(remote->pads, (std::vector<std::string>{"rand42@u1"}));
    postDefault(lumoro::MONITORCALLSTATE, {{"msg_content", "%%% not base64"}});
    EXPECT_EQ(remote->directions.back(), "@bob") << "undecodable content gives an empty id";
}

TEST(CallScreenTexts, SpecialCharactersLeaveNumbersBeforeATransfer) {
    struct Case {
        std::optional<std::string> in;
        std::string out;
    };
    for (const Case& c : {Case{std::nullopt, ""}, Case{"+1 (555) 010-99", "+155501099"},
                          Case{"12\xC2\xA0" "34", "1234"}, Case{"()- ", ""}, Case{"7881234", "7881234"}})
        EXPECT_EQ(CallViewController::RemoveSpecialCharacter(c.in), c.out);
}
