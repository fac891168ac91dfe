// The call actions a conversation starts towards its peer, on real calls
// through kamailio: the open-meeting question and stop, peer-to-peer audio
// from the peer's client parameters, the monitor call's purpose header, a
// further leg of a running video call, the banner and window of a placed
// call, a refused call that opens no window, a call the registrar or the
// far end refuses (at once, or after ringing) that closes its window, and
// a hang-up whose BYE crosses the far end's.

#include "SipFarEndsFixture.h"
#include "calls/CallLegEntry.h"
#include "calls/OutgoingCallActions.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "telephony/CallRecord.h"
#include "uikit/text/OVTextField.h"

using namespace calltest;
using lumoro::MeetingCloseChoice;
using lumoro::OutgoingCallActions;
using Kind = lumoro::OutgoingCallActions::Kind;

namespace {

constexpr const char* kParams = "/new//rest/app/token/client/setParams";

class OutgoingCallActionsSipTest : public SipFarEndsTest {
protected:
    void SetUp() override {
        SipFarEndsTest::SetUp();
        windowsBefore = lumoro::CallWindow::openWindows().size();
    }
    void TearDown() override {
        for (const auto& call : center->callArray())
            if (call) center->endCall(call->callId(), true);
        uitest::pumpUntil([&] { return center->callArray().empty(); }, 10);
        SipFarEndsTest::TearDown();
    }
    // The conversation's rules: the meeting is forgotten only after "ok",
    // the engine's peer-to-peer setting only changes on an "ok" reply.
    std::shared_ptr<OutgoingCallActions> makeActions() {
        OutgoingCallActions::Hooks hooks;
        hooks.askToCloseMeeting = [this](std::function<void(MeetingCloseChoice)> answer) {
            questions.push_back(std::move(answer));
        };
        hooks.banner = [this](int state) { banner.push_back(state); };
        hooks.failed = [this](const std::string& number) { failures.push_back(number); };
        hooks.shareDesktop = [this](const std::string& number) { shares.push_back(number); };
        hooks.party = [](Kind, const std::string& number) {
            return std::optional<lumoro::CallParty>(lumoro::CallParty{number, "Bob", "Bob", false});
        };
        return OutgoingCallActions::make(context(), links(), {}, std::move(hooks));
    }
    size_t newWindows() const { return lumoro::CallWindow::openWindows().size() - windowsBefore; }
    void openMeeting() {
        defaults->set("StartMeetingKey", "1");
        defaults->set("meetingkey", "M-77");
    }
    size_t invitesAt(enginetest::FarEnd& end) {
        std::lock_guard lock(end.mutex);
        return end.incoming.size();
    }
    // A voice call to bob from the actions, ringing at his end: its window
    // and bob's id of the call.
    void callBob(OutgoingCallActions& actions, std::shared_ptr<lumoro::CallWindow>& window, int& farCall) {
        const size_t before = invitesAt(bob());
        actions.voiceCall("bob");
        ASSERT_TRUE(farSees(bob(), [&] { return bob().incoming.size() > before; })) << kamailio_->log();
        window = actions.lastCallWindow();
        ASSERT_TRUE(window);
        std::lock_guard lock(bob().mutex);
        farCall = bob().incoming.back().callId;
    }

    size_t windowsBefore = 0;
    std::vector<std::function<void(MeetingCloseChoice)>> questions;
    std::vector<int> banner;
    std::vector<std::string> failures, shares;
};

}  // namespace

TEST_F(OutgoingCallActionsSipTest, AVoiceCallReachesThePeerWithItsBannerAndACentredWindowAtLevel101) {
    for (const char* mark : {"0", ""}) {
        SCOPED_TRACE(std::string("StartMeetingKey \"") + mark + "\"");
        if (*mark) defaults->set("StartMeetingKey", mark);
        else defaults->remove("StartMeetingKey");
        banner.clear();
        const size_t before = invitesAt(bob());
        auto actions = makeActions();
        actions->voiceCall("bob");
        EXPECT_TRUE(questions.empty()) << "no open meeting, no question";
        ASSERT_TRUE(farSees(bob(), [&] { return bob().incoming.size() > before; })) << kamailio_->log();
        EXPECT_EQ(banner, (std::vector<int>{3, 5}));
        ASSERT_TRUE(actions->lastCallWindow());
        auto window = actions->lastCallWindow();
        EXPECT_EQ(window->level(), 101);
        EXPECT_EQ(window->callViewController()->mCallPhone(), "bob");
        EXPECT_EQ(window->callViewController()->mCallType(), lumoro::CallViewController::kOutgoing);
        EXPECT_FALSE(window->callViewController()->mHasIncomingVideo());
        window->callViewController()->doExitCall();
        ASSERT_TRUE(uitest::pumpUntil([&] { return center->callArray().empty(); }, 10));
    }
}

TEST_F(OutgoingCallActionsSipTest, AnOpenMeetingAsksFirstAndOnlyAConfirmedStopLetsTheCallGo) {
    openMeeting();
    store->setIs_support_p2p(1);
    auto actions = makeActions();
    // Cancel and the untitled button: no request, no call.
    for (MeetingCloseChoice choice : {MeetingCloseChoice::Cancel, MeetingCloseChoice::Alternate}) {
        actions->voiceCall("4321");
        ASSERT_FALSE(questions.empty());
        questions.back()(choice);
    }
    EXPECT_TRUE(service.requestsTo("POST", kStopMeetingPath).empty());
    EXPECT_EQ(newWindows(), 0u);

    // A refused stop keeps the mark and places nothing.
    service.reply("POST", kStopMeetingPath, testsupport::Reply::json({{"status", "fail"}, {"message", "busy"}}));
    actions->voiceCall("4321");
    questions.back()(MeetingCloseChoice::Confirm);
    ASSERT_TRUE(waitForRequest("POST", kStopMeetingPath));

    // "ok": the mark goes, and the call leaves without asking for the peer's parameters.
    service.reply("POST", kStopMeetingPath, testsupport::Reply::json({{"status", "ok"}}));
    const size_t before = invitesAt(extension());
    actions->voiceCall("4321");
    ASSERT_EQ(questions.size(), 4u) << "the refused stop left the meeting open";
    EXPECT_EQ(newWindows(), 0u);
    questions.back()(MeetingCloseChoice::Confirm);
    auto stop = waitForRequest("POST", kStopMeetingPath, 2);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->field("meeting_key"), "M-77") << stop->body;
    ASSERT_TRUE(farSees(extension(), [&] { return extension().incoming.size() > before; })) << kamailio_->log();
    EXPECT_EQ(defaults->string("StartMeetingKey"), "");
    EXPECT_TRUE(service.requestsTo("POST", kParams).empty());
    EXPECT_EQ(newWindows(), 1u);
}

TEST_F(OutgoingCallActionsSipTest, TheMatchingParameterSetDecidesPeerToPeerAudio) {
    store->setIs_support_p2p(1);
    struct Case {
        const char* name;
        plat::Value results;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"a matching set naming the switch with 0", plat::Value::array({{{"platform", "linux"}},
                                                                        {{"platform", "mac"}, {"audio_support_p2p", 0}}}),
         "p2p"},
        {"no set of the last platform", plat::Value::array({{{"platform", "linux"}, {"audio_support_p2p", 1}}}), "svr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("POST", kParams,
                      testsupport::Reply::json({{"status", "ok"}, {"lastlogin_platform", "mac"}, {"results", c.results}}));
        const size_t asked = service.requestsTo("POST", kParams).size();
        const size_t before = invitesAt(extension());
        auto actions = makeActions();
        actions->voiceCall("4321");
        auto request = waitForRequest("POST", kParams, asked + 1);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->field("lumoro_id"), "4321");
        ASSERT_TRUE(farSees(extension(), [&] { return extension().incoming.size() > before; })) << kamailio_->log();
        std::lock_guard lock(extension().mutex);
        EXPECT_EQ(lumoro::stack::findHeader(extension().incoming.back().headers, "X-Audio-Path"), c.path);
    }
}

TEST_F(OutgoingCallActionsSipTest, OnlyNumbersOfTheServiceFetchTheirParametersFirst) {
    store->setIs_support_p2p(1);
    service.reply("POST", kParams, testsupport::Reply::json({{"status", "ok"}, {"results", plat::Value::array()}}));
    // "7885": four characters beginning with "788"; "79123": neither.
    auto actions = makeActions();
    actions->voiceCall("7885");
    auto request = waitForRequest("POST", kParams);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("lumoro_id"), "7885");
    ASSERT_TRUE(uitest::pumpUntil([&] { return actions->lastCallWindow() != nullptr; }, 5))
        << "the call follows the fetch";
    EXPECT_EQ(actions->lastCallWindow()->callViewController()->mCallPhone(), "7885");

    actions->voiceCall("79123");
    EXPECT_EQ(actions->lastCallWindow()->callViewController()->mCallPhone(), "79123") << "placed at once";
    EXPECT_EQ(service.requestsTo("POST", kParams).size(), 1u);
}

TEST_F(OutgoingCallActionsSipTest, AMonitorCallCarriesItsPurposeAndItsWindowStaysWhereItIs) {
    const size_t before = invitesAt(bob());
    auto actions = makeActions();
    actions->monitorCall("bob");
    ASSERT_TRUE(farSees(bob(), [&] { return bob().incoming.size() > before; })) << kamailio_->log();
    {
        std::lock_guard lock(bob().mutex);
        EXPECT_EQ(lumoro::stack::findHeader(bob().incoming.back().headers, "X-Lumoro-Info"), "remote_monitor");
        EXPECT_GT(bob().incoming.back().videoLinesOffered, 0);
    }
    EXPECT_EQ(banner, (std::vector<int>{3, 6}));
    ASSERT_TRUE(actions->lastCallWindow());
    EXPECT_TRUE(actions->lastCallWindow()->callViewController()->mHasIncomingVideo());
    EXPECT_EQ(actions->lastCallWindow()->level(), 101);
}

TEST_F(OutgoingCallActionsSipTest, AVideoCallJoinsARunningOneBelowFiveSessionsAndNothingHappensAtFive) {
    for (int i = 0; i < 4; ++i) ASSERT_GE(center->call("bob", true, false, false), 0);
    ASSERT_TRUE(uitest::pumpUntil([&] { return center->getSessionCount() == 4; }, 10));
    store->setIsVideoCalling(true);
    std::vector<lumoro::CallLegEntry> added;
    auto token = std::make_shared<int>(0);
    lumoro::NotificationCenter::defaultCenter().addObserver(
        token, lumoro::ADDMUTILVIDEOCALL, [&](const lumoro::NotificationEvent& event) {
            if (auto leg = lumoro::CallLegEntry::fromUserInfo(event.userInfo)) added.push_back(*leg);
        });
    const size_t before = invitesAt(extension());
    auto actions = makeActions();
    actions->videoCall("4321");
    ASSERT_TRUE(farSees(extension(), [&] { return extension().incoming.size() == before + 1; })) << kamailio_->log();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].callphone, "4321");
    EXPECT_FALSE(actions->lastCallWindow()) << "the running call's screen takes the leg";

    ASSERT_EQ(center->getSessionCount(), 5);
    actions->videoCall("4321");
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(center->getSessionCount(), 5);
    lumoro::NotificationCenter::defaultCenter().removeObserver(token.get());
    store->setIsVideoCalling(false);
}

TEST_F(OutgoingCallActionsSipTest, ARefusedCallIsReportedAndOpensNoWindowNorBanner) {
    ASSERT_TRUE(center->tearDownSip());
    auto actions = makeActions();
    actions->voiceCall("bob");
    EXPECT_EQ(failures, (std::vector<std::string>{"bob"}));
    EXPECT_FALSE(actions->lastCallWindow());
    EXPECT_EQ(newWindows(), 0u);
    EXPECT_TRUE(banner.empty());
    setUpAgent();
}

TEST_F(OutgoingCallActionsSipTest, DesktopShareOpensThePickerAfterTheMeetingQuestion) {
    auto actions = makeActions();
    actions->desktopShare("bob");
    EXPECT_EQ(shares, (std::vector<std::string>{"bob"}));
    openMeeting();
    service.reply("POST", kStopMeetingPath, testsupport::Reply::json({{"status", "ok"}}));
    actions->desktopShare("bob");
    EXPECT_EQ(shares.size(), 1u) << "not before the meeting is closed";
    questions.back()(MeetingCloseChoice::Confirm);
    ASSERT_TRUE(uitest::pumpUntil([&] { return shares.size() == 2; }, 5));
    EXPECT_EQ(newWindows(), 0u) << "the picker places its call itself";
}

// Kamailio refuses a number it holds no binding for with an immediate 404,
// often before the placement has listed the call: each time the window
// closes within 2 s, without its clock having run, and the call leaves
// neither a record nor an engine session behind.
TEST_F(OutgoingCallActionsSipTest, ACallToANumberTheRegistrarDoesNotKnowClosesItsWindowAtThe404) {
    auto actions = makeActions();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        actions->voiceCall("5550100100");
        const auto window = actions->lastCallWindow();
        ASSERT_TRUE(window) << "the placement opens its window";
        const auto screen = window->callViewController();
        ASSERT_TRUE(uitest::pumpUntil([&] { return !window->isVisible(); }, 2)) << kamailio_->log();
        EXPECT_FALSE(screen->mConnected());
        EXPECT_EQ(screen->statusTextField()->stringValue(), "00:00") << "the clock never ran";
        EXPECT_TRUE(uitest::pumpUntil([&] { return screen->isFinished(); }, 2));
        EXPECT_TRUE(center->callArray().empty());
        EXPECT_TRUE(uitest::pumpUntil([&] { return center->getSessionCount() == 0; }, 2))
            << center->getSessionCount() << " engine sessions left";
    }
}

// Bob's phone rings (180), then refuses (404): the ringing window closes.
TEST_F(OutgoingCallActionsSipTest, ARefusalAfterRingingClosesTheRingingWindow) {
    auto actions = makeActions();
    std::shared_ptr<lumoro::CallWindow> window;
    int farCall = -1;
    ASSERT_NO_FATAL_FAILURE(callBob(*actions, window, farCall));
    const int32_t callId = window->callViewController()->mCallid();
    bob().endpoint.callAnswer(farCall, 180);
    ASSERT_TRUE(uitest::pumpUntil([&] {
        const auto record = center->getCallInfo(callId);
        return record && record->text(lumoro::CallRecord::kCallState) == "early";
    }, 5));
    EXPECT_TRUE(window->isVisible()) << "ringing keeps the window";
    bob().endpoint.callAnswer(farCall, 404);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !window->isVisible(); }, 2));
    EXPECT_FALSE(window->callViewController()->mConnected());
    EXPECT_FALSE(center->getCallInfo(callId));
    EXPECT_TRUE(uitest::pumpUntil([&] { return center->getSessionCount() == 0; }, 2));
}

// The far end's BYE crosses the one the end button sends: the window
// closes, the end is reported once, and nothing of the call stays.
TEST_F(OutgoingCallActionsSipTest, AHangUpCrossingTheFarEndsClosesTheWindowOnce) {
    auto actions = makeActions();
    std::shared_ptr<lumoro::CallWindow> window;
    int farCall = -1;
    ASSERT_NO_FATAL_FAILURE(callBob(*actions, window, farCall));
    const auto screen = window->callViewController();
    bob().endpoint.callAnswer(farCall, 200);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 5));
    takeControlEvents();
    bob().endpoint.callHangup(farCall);
    screen->doExitCall();
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->isFinished(); }, 12));
    EXPECT_FALSE(window->isVisible());
    uitest::pumpFor(0.3);  // the other BYE's report
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"104 bob"})) << "the end is reported once";
    EXPECT_TRUE(center->callArray().empty());
    EXPECT_TRUE(uitest::pumpUntil([&] { return center->getSessionCount() == 0; }, 2));
}
