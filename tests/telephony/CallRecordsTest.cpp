// The service's call list, its presentation rules for incoming calls, the
// video views and the small event rules, driven through the engine callback's
// entry without a SIP peer (the engine has no agent here and refuses calls).

#include "TelephonyFixture.h"
#include "foundation/BundleStringTable.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "service/control/ResponseMessageQueue.h"
#include "telephony/TelephonyNames.h"

using namespace teltest;
using lumoro::CallRecord;

namespace {

// Feeds engine events by hand and lets each test look at the list, the history and the queue of
// control events. The queue is shared by the whole process and is emptied in SetUp, so that counts
// start at 0.
class CallRecordsTest : public TelephonyTest {
protected:
    void SetUp() override {
        TelephonyTest::SetUp();
        lumoro::ResponseMessageQueue::shareInstance().clear();
    }
    // Fills the texts up to eight, so a short list reads as empty strings at its end. The pointers
    // lead into texts, which is gone when event returns; what the handler needs later, when the
    // loop runs, it has to copy.
    void event(const char* name, std::vector<std::string> texts) {
        texts.resize(8);
        const char* params[8];
        for (int i = 0; i < 8; ++i) params[i] = texts[size_t(i)].c_str();
        center->handleEngineEvent(name, params);
    }
    // Sets the places of an incoming call's parameters: caller first, call id third, the card from
    // the header fourth, the purpose sixth, the conference last.
    void incoming(const std::string& from, const std::string& callId, const std::string& purpose = "",
                  const std::string& conference = "") {
        event("onIncomingCall", {from, "sip:alice@lumoro.test", callId, "header-card", "1", purpose, "", conference});
    }
    size_t controlEvents() { return lumoro::ResponseMessageQueue::shareInstance().mPseudoQueue().size(); }
};

}  // namespace

TEST_F(CallRecordsTest, IncomingCallsArePresentedUnlessTheConferenceServerOwnsThem) {
    struct Case {
        const char* from;
        const char* purpose;
        bool presented;
    };
    const Case cases[] = {{"sip:bob@lumoro.test", "conference", true},
                          {"sip:Lumoro-mcu@lumoro.test", "", true},
                          {"sip:Lumoro-mcu@lumoro.test", "RemoteControl:1", true},
                          {"sip:Lumoro-mcu@lumoro.test", "conference", false}};
    // The id goes up for a call that is not presented too, so the fourth call has id 3 and can't
    // be taken for one of the others.
    int id = 0;
    for (const Case& c : cases) {
        screens->prompts.clear();
        incoming(c.from, std::to_string(id), c.purpose);
        // A fixed time and not pumpUntil, since for the last case the point is that nothing comes.
        uitest::pumpFor(0.05);
        EXPECT_EQ(screens->prompts.size(), c.presented ? 1u : 0u) << c.from << " " << c.purpose;
        EXPECT_EQ(center->getCallInfo(id) != nullptr, c.presented) << c.from << " " << c.purpose;
        ++id;
    }
    // Three of the four calls are presented. The fourth leaves no control event and no history row
    // either.
    EXPECT_EQ(controlEvents(), 3u);
    EXPECT_EQ(store->getHistoryCount(), 3);
    auto record = center->getCallInfo(0);
    EXPECT_EQ(record->text("localuuid"), "header-card");
    EXPECT_EQ(record->text("remoteuuid"), "card-of-bob");
    EXPECT_EQ(record->text("holdstate"), "NO");

    // Two records with one id: the first one is found.
    incoming("sip:carol@lumoro.test", "0");
    uitest::pumpFor(0.05);
    EXPECT_EQ(center->getCallInfo(0)->text("remotephone"), "bob");
    EXPECT_EQ(center->getCallInfo(35), nullptr);
}

TEST_F(CallRecordsTest, OpenMeetingDeclinesOrAsksAndOwnMeetingCallsArePreparedLate) {
    // A running meeting and a video call together make the service decline without asking. The
    // history row is written all the same, but no event is queued.
    defaults->set("StartMeetingKey", "1");
    store->setIsVideoCalling(true);
    incoming("sip:bob@lumoro.test", "4");
    uitest::pumpFor(0.05);
    EXPECT_EQ(center->getCallInfo(4), nullptr) << "declined with 486";
    EXPECT_EQ(controlEvents(), 0u);
    EXPECT_EQ(store->getHistoryCount(), 1) << "the missed row stays";

    // Without a video call the user is asked; Confirm stops the meeting first.
    store->setIsVideoCalling(false);
    api.setMNewWebRoot(service.url("/new/"));
    service.reply("POST", "/new/rest/app/token/meeting/stopMeeting", testsupport::Reply::json({{"status", "ok"}}));
    defaults->set("meetingkey", "55555");
    incoming("sip:bob@lumoro.test", "5");
    // The question carries a function that takes the user's choice; the test calls it in the
    // user's place. Until then the call is not presented.
    ASSERT_TRUE(uitest::pumpUntil([&] { return screens->meetingQuestions.size() == 1; }));
    EXPECT_TRUE(screens->prompts.empty());
    screens->meetingQuestions.front()(lumoro::MeetingCloseChoice::Confirm);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screens->prompts.size() == 1; }));
    // The key goes once the service has agreed to stop the meeting. The request names the meeting
    // by the "meetingkey" default, 55555.
    EXPECT_FALSE(defaults->has("StartMeetingKey"));
    const auto stops = service.requestsTo("POST", "/new/rest/app/token/meeting/stopMeeting");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops.front().field("meeting_key"), std::optional<std::string>("55555"));

    // Calls into the user's own meeting: the first at once, the next later, neither shown.
    screens->prompts.clear();
    // Both calls name 55555 as their conference, the same as the "meetingkey" default, which makes
    // them calls into the user's own meeting. They come in right after each other: after 0.1 the
    // first has been passed on, the second is still waiting, and mInComingTimes is back at 0 when
    // both are through.
    incoming("sip:bob@lumoro.test", "6", "", "55555");
    incoming("sip:carol@lumoro.test", "7", "", "55555");
    uitest::pumpFor(0.1);
    ASSERT_EQ(screens->prompts.size(), 1u);
    EXPECT_TRUE(screens->prompts[0].hasMeetingKey);
    EXPECT_FALSE(screens->prompts[0].show);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screens->prompts.size() == 2; }));
    EXPECT_EQ(screens->prompts[1].remoteNumber, "carol");
    EXPECT_EQ(center->mInComingTimes(), 0);
}

TEST_F(CallRecordsTest, AMeetingTheServiceWillNotCloseIsToldUnderTheMeetingsTitleAndTheCallWaits) {
    const auto bundle = lumoro::BundleStringTable::load(std::filesystem::path(LUMORO_SOURCE_DIR) / "resources" / "Localizable.json");
    lumoro::LocalizedStringTable::install(bundle);
    defaults->set("StartMeetingKey", "1");
    defaults->set("meetingkey", "55555");
    api.setMNewWebRoot(service.url("/new/"));
    // The refusal comes as a normal JSON reply whose status is "fail"; its message is shown to the
    // user word for word.
    service.reply("POST", "/new/rest/app/token/meeting/stopMeeting",
                  testsupport::Reply::json({{"status", "fail"}, {"message", "The meeting is not running"}}));
    incoming("sip:bob@lumoro.test", "5");
    ASSERT_TRUE(uitest::pumpUntil([&] { return screens->meetingQuestions.size() == 1; }));
    screens->meetingQuestions.front()(lumoro::MeetingCloseChoice::Confirm);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screens->alerts.empty(); }));
    lumoro::LocalizedStringTable::install(nullptr);
    EXPECT_EQ(screens->alerts.back(), "Meeting: The meeting is not running");
    EXPECT_TRUE(screens->prompts.empty()) << "the call is not presented";
    // The key stays because the meeting still runs, so the next call will be asked about again.
    EXPECT_TRUE(defaults->has("StartMeetingKey"));
}

TEST_F(CallRecordsTest, CallStatesUpdateRecordsAndAnEndedCallLeavesTheList) {
    lumoro::Notification::center();
    // Two centres are watched: the default one gets a post for a call that has a record, the bus
    // gets one for every state in this test. The events for ids 2 and 9 therefore make one post on
    // the first and two on the second.
    PostCounter changes(lumoro::NotificationCenter::defaultCenter(), lumoro::CHANECALLSTATE);
    PostCounter busChanges(lumoro::Notification::center(), lumoro::CALL_STATE_CHANGE);
    incoming("sip:bob@lumoro.test", "2");
    uitest::pumpFor(0.05);
    // The parameters are state, call id, code, reason, video mark and SIP id; the fifth becomes
    // "hasvideo" in the record.
    event("onCallState", {"confirmed", "2", "200", "OK", "1", "sip-id"});
    event("onCallState", {"connecting", "9", "100", "Trying", "0", ""});  // no record
    uitest::pumpFor(0.05);
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_EQ(busChanges.count(), 2u) << "bus notifications go out without a record too";
    EXPECT_EQ(center->getCallInfo(2)->text("hasvideo"), "1");
    EXPECT_TRUE(center->mInCall());

    event("onCallState", {"disconnected", "2", "200", "Normal", "1", "sip-id"});
    // Checked before the loop runs, so the record must be gone when the event returns. The posts
    // and mInCall are looked at after the loop has had its turn.
    EXPECT_EQ(center->getCallInfo(2), nullptr) << "removed at once on the raising thread";
    uitest::pumpFor(0.05);
    EXPECT_FALSE(center->mInCall());
    EXPECT_EQ(changes.count(), 2u);
    // The record travels with the notification although it left the list.
    EXPECT_EQ(*changes.events().back().userInfo->get<plat::Value>("callstate"), "disconnected");
}

TEST_F(CallRecordsTest, RegistrationPresenceAndVideoEventsFollowTheirRules) {
    PostCounter activity(lumoro::NotificationCenter::defaultCenter(), lumoro::ACTIVITYSTATUSNOTE);
    PostCounter timeout(lumoro::NotificationCenter::defaultCenter(), lumoro::TIMEOUTENDPHONE);
    // With a fixed clock the time of the last successful registration is a known number, and 0
    // means there was none.
    center->setClock([] { return 4242; });
    // Neither of these may set the time: the first is a failure of the primary account (id 0), the
    // second a success of another account (id 100).
    event("onRegisterStatus", {"403", "0"});
    event("onRegisterStatus", {"200", "100"});  // a secondary account
    uitest::pumpFor(0.05);
    EXPECT_EQ(center->mLastRegisterSucess(), 0);
    event("onRegisterStatus", {"200", "0"});
    uitest::pumpFor(0.05);
    EXPECT_EQ(center->mLastRegisterSucess(), 4242);
    // Each secondary account's last answer is kept by its number (id 100 is number 1).
    event("onRegisterStatus", {"408", "101"});
    // A secondary account's number is its id less 99, so 100 is number 1 and 101 number 2. A
    // number with no answer yet gives an empty value, not 0.
    EXPECT_EQ(center->secondaryRegistration(1), 200);
    EXPECT_EQ(center->secondaryRegistration(2), 408);
    EXPECT_FALSE(center->secondaryRegistration(3));
    EXPECT_EQ(center->mLastRegisterSucess(), 4242) << "a secondary's failure leaves the primary's rules alone";

    event("onBuddyState", {"1", "sip:bob@lumoro.test", "?"});
    event("onBuddyState", {"1", "sip:bob@lumoro.test", "Online"});
    ASSERT_EQ(activity.count(), 1u);
    EXPECT_EQ(*activity.events()[0].userInfo->get<plat::Value>("userid"), "bob");
    event("onVideoReceiveTimeout", {"3", "31"});
    EXPECT_EQ(*timeout.events().at(0).userInfo->get<plat::Value>("call_id"), "3");
}

TEST_F(CallRecordsTest, RefusedVoiceCallToFourCharactersIsRetriedOnce) {
    plat::log::Capture log;
    // The engine refuses all three with a negative id. Only the first meets both conditions, voice
    // and four characters: 1002 is a video call and 10003 has five.
    EXPECT_LT(center->call("1001", false, false, false), 0);
    EXPECT_LT(center->call("1002", true, false, false), 0);
    EXPECT_LT(center->call("10003", false, false, false), 0);
    // Long enough for the delayed second try and for a third, if there were one. The retry is
    // refused too and must not start another, so "once more" is found once in the whole log.
    uitest::pumpFor(0.6);
    EXPECT_EQ(log.count("Calling 1001 once more"), 1u);
    EXPECT_EQ(log.count("once more"), 1u);
    EXPECT_TRUE(center->callArray().empty());
}

TEST_F(CallRecordsTest, HangingUpAndHoldKeepTheListAndTheControlEvents) {
    incoming("sip:bob@lumoro.test", "1");
    incoming("sip:carol@lumoro.test", "2");
    uitest::pumpFor(0.05);
    // The two incoming calls have each queued an event; without this, pop would return one of
    // those and not the hang-up.
    lumoro::ResponseMessageQueue::shareInstance().clear();
    // A record without a hold state is treated as one to be taken back: the first call returns 0
    // and writes "NO". The second starts from "NO" and returns 1, for held.
    center->getCallInfo(2)->remove("holdstate");
    EXPECT_EQ(center->doHoldUnhold(2), 0);
    EXPECT_EQ(center->getCallInfo(2)->text("holdstate"), "NO");
    EXPECT_EQ(center->doHoldUnhold(2), 1);
    // An id of -1 stands for the oldest call in the list, here number 1. The hang-up queues an
    // event 104 with the other side's number.
    center->endCall(-1, false);
    EXPECT_EQ(center->getCallInfo(1), nullptr) << "the oldest call ends";
    auto ended = lumoro::ResponseMessageQueue::shareInstance().pop();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->message_type(), 104);
    EXPECT_EQ(ended->message_value(), "bob");
    center->endVideoConference(2);
    EXPECT_TRUE(center->callArray().empty());
    EXPECT_FALSE(lumoro::ResponseMessageQueue::shareInstance().pop()) << "leaving a conference queues no event";
    // With an empty list -1 finds no call and nothing happens; muting without a call answers
    // false.
    center->endCall(-1, false);
    EXPECT_FALSE(center->onMute());
}

// One call up at a time: a call taken while others are up holds them (not a
// ringing one, not one held already), and a held call taken back holds the
// one that was up (a swap).
TEST_F(CallRecordsTest, TakingACallHoldsTheOthersThatAreUp) {
    PostCounter held(lumoro::Notification::center(), lumoro::CALL_HELD_FOR_ANOTHER);
    // Counts the posts about calls held for another, which shows a second hold that the record's
    // text alone would hide.
    incoming("sip:bob@lumoro.test", "1");
    incoming("sip:carol@lumoro.test", "2");
    incoming("sip:dave@lumoro.test", "3");
    uitest::pumpFor(0.05);
    // Calls 1 and 2 are up and 3 still rings, so one list has a call for each rule.
    event("onCallState", {"confirmed", "1", "200", "OK", "0", "sip-1"});
    event("onCallState", {"confirmed", "2", "200", "OK", "0", "sip-2"});
    uitest::pumpFor(0.05);
    center->holdOtherCalls(2);
    EXPECT_EQ(center->getCallInfo(1)->text("holdstate"), "YES");
    EXPECT_EQ(center->getCallInfo(2)->text("holdstate"), "NO") << "the call taken stays up";
    EXPECT_EQ(center->getCallInfo(3)->text("holdstate"), "NO") << "a ringing call is not held";
    ASSERT_EQ(held.count(), 1u);
    EXPECT_EQ(*held.events()[0].userInfo->get<plat::Value>("callid"), 1);
    // The same request again: call 1 is at "YES" already, so it is passed over and the count stays
    // at 1.
    center->holdOtherCalls(2);
    EXPECT_EQ(held.count(), 1u) << "a held call is not held again";

    // 0 means the call was taken back. In the same step call 2, the one that was up, is held,
    // which makes the second post; call 3 still rings and makes none.
    EXPECT_EQ(center->doHoldUnhold(1), 0) << "bob's call is taken back";
    EXPECT_EQ(center->getCallInfo(1)->text("holdstate"), "NO");
    EXPECT_EQ(center->getCallInfo(2)->text("holdstate"), "YES") << "and carol's held";
    EXPECT_EQ(held.count(), 2u);
}

TEST_F(CallRecordsTest, VideoViewsLiveInTheRecordAndAParkedViewFindsItsParent) {
    EXPECT_EQ(center->getCallVideoWindow(3), nullptr);
    EXPECT_TRUE(center->callArray().empty()) << "reading creates no record";
    auto video = plat::View::make({{0, 0}, {40, 30}});
    // Setting a view creates the record when there is none for the id. The view is kept beside the
    // record's fields, which hold nothing but the call id.
    center->setCallVideoWindow(3, video);
    ASSERT_EQ(center->callArray().size(), 1u);
    EXPECT_EQ(center->getCallInfo(3)->fields(), plat::Value({{"callid", 3}}));
    EXPECT_TRUE(center->getCallHasVideo(3));

    auto parent = plat::View::make({{0, 0}, {400, 300}});
    center->setVideoParentWindow(3, parent);
    EXPECT_TRUE(parent->subviews().empty()) << "nothing was parked";

    auto parked = plat::View::make({{0, 0}, {20, 20}});
    // A parked view waits for the next setVideoParentWindow and is put into the parent given
    // there. The first parent came before anything was parked and stayed empty.
    center->waitingVideoParentView(parked);
    auto otherParent = plat::View::make({{0, 0}, {400, 300}});
    center->setVideoParentWindow(3, otherParent);
    ASSERT_EQ(otherParent->subviews().size(), 1u);
    EXPECT_EQ(otherParent->subviews()[0], parked);

    // This is the call that puts the video view itself into a parent; removeVideoView takes it out
    // again.
    center->setViewParentWindow(3, parent, nullptr);
    EXPECT_EQ(video->superview(), parent.get());
    center->removeVideoView(3);
    EXPECT_EQ(video->superview(), nullptr);
}

TEST_F(CallRecordsTest, CameraTextsNoticesAndTheUnreadTotal) {
    struct Case {
        const char* text;
        std::optional<lumoro::CameraEntry> entry;
    };
    const Case cases[] = {{"0|main profile|tok|rtsp://cam/a", lumoro::CameraEntry{"0", "main profile", "tok", "rtsp://cam/a"}},
                          {"1|main profile|tok|rtsp://a|b", lumoro::CameraEntry{"1", "main profile", "tok", "rtsp://a"}},
                          {"2|||", lumoro::CameraEntry{"2", "", "", ""}},
                          {"", std::nullopt},
                          {"3|a|b", std::nullopt}};
    for (const Case& c : cases) {
        const auto entry = lumoro::phoneCallCenter::cameraEntryFromDeviceText(c.text);
        // Both must agree on whether there is an entry before its fields are read; for the texts
        // without one the two checks below are passed over.
        ASSERT_EQ(entry.has_value(), c.entry.has_value()) << c.text;
        if (entry) EXPECT_EQ(entry->url, c.entry->url) << c.text;
        if (entry) EXPECT_EQ(entry->name, c.entry->name) << c.text;
    }
    EXPECT_TRUE(center->getAllCameraIpAddress().empty()) << "no video path: no cameras";

    // Without a number there is no name to look up, so a fixed title is used and "number" is left
    // out of the notice. With one, the directory's name is the title.
    center->showNotification(std::nullopt, std::string("hi"));
    center->showNotification(std::string("bob"), std::string("hello"));
    ASSERT_EQ(notices->all().size(), 2u);
    EXPECT_EQ(notices->all()[0].title, "Anony User");
    EXPECT_FALSE(notices->all()[0].userInfo.contains("number"));
    EXPECT_EQ(notices->all()[1].title, "Bob Builder");
    EXPECT_EQ(notices->all()[1].soundName, "PhoneRinging1");

    // Nothing is unread, and the total is still sent to the screens, once, so that a number shown
    // earlier can go back to 0.
    center->updateReadList();
    EXPECT_EQ(screens->unreadTotals, std::vector<int32_t>{0});
}
