// Call screens on real calls: kamailio on loopback and two far ends of our
// own stack ("bob" and "carol"), with the control interface answering
// "/getMessage", "/hangup" and "/agentStatus" over HTTP; a camera shared
// into a call from a loopback RTSP server, and remote digits by sender.

#include <algorithm>

#include "SipFarEndsFixture.h"
#include "calls/CallScreenNames.h"
#include "calls/ConfirmIncomingCallViewController.h"
#include "uikit/controls/OVImageButton.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "telephony/CallRecord.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/TelephonyNames.h"
#include "platform/ui/TableView.h"
#include "testsupport/RtspSource.h"
#include "testsupport/Kamailio.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;
using lumoro::stack::InviteState;

namespace {

// Runs call screens and incoming-call prompts against SIP calls between the program's own call
// centre, reached as alice, and two far ends. A test typically places or receives a call, opens a
// screen or prompt on its id, acts from one end and then checks the other end, the control
// interface or the history store. The far ends keep their received calls and events in lists
// guarded by a mutex, while the screen's side moves on when the main thread is pumped, so most
// steps are followed by a timed wait. Both far ends live as long as the suite, so SetUp empties
// their lists before a test counts or searches them.
class CallScreenSipTest : public RegisteredFarEndsTest {
protected:
    static void SetUpTestSuite() {
        startFarEnds({"bob", "carol"});
        // Indexing needs both entries. With fewer the two pointers stay null, and SetUp asserts on
        // setupError_ before it dereferences them.
        if (farEnds_.size() == 2) {
            bob_ = farEnds_[0];
            carol_ = farEnds_[1];
        }
    }
    static void TearDownTestSuite() {
        // The pointers refer to entries of farEnds_, so they are dropped before the base class
        // takes its turn at the teardown.
        bob_ = carol_ = nullptr;
        RegisteredFarEndsTest::TearDownTestSuite();
    }
    // The order matters: the set-up error is checked before the far ends are touched, the
    // fixture's objects come next, then the agent, and the control interface starts last.
    // CallScreenTest::SetUp is called by name, past the nearer base class.
    void SetUp() override {
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        CallScreenTest::SetUp();
        for (auto* far : {bob_, carol_}) {
            // Entries left by an earlier test would satisfy incomingAt's count or the search in
            // reaches at once, for a call that is long over. The lock is held per far end, just
            // for the clearing.
            std::lock_guard lock(far->mutex);
            far->incoming.clear();
            far->events.clear();
        }
        // A failed ASSERT inside setUpAgent returns from that helper alone; this wrapper makes
        // SetUp stop as well, so the control interface is not started on a half-made agent.
        ASSERT_NO_FATAL_FAILURE(setUpAgent());
        startControl();
    }

    // Looks through the whole event list rather than at the present state, so a state the call has
    // already left still counts: a confirmed call that rang first satisfies Early. The call id is
    // the far end's own, not alice's.
    static bool reaches(enginetest::FarEnd& far, int callId, InviteState state) {
        return farSees(far, [&] {
            return std::any_of(far.events.begin(), far.events.end(),
                               [&](const auto& e) { return e.first == callId && e.second.state == state; });
        });
    }
    // A call from alice, answered by the far end; alice's call id.
    int32_t answeredCall(enginetest::FarEnd& far, const std::string& number, bool video, size_t count = 1) {
        const int32_t callId = center->call(number, video, false, false);
        // count is the ordinal of this call among those the far end has received in the test. A
        // second call to bob has to pass 2, or the wait could be met by the first call's entry.
        auto incoming = incomingAt(far, count);
        // GoogleTest's ASSERT macros need a void function, so failure is returned as -1 and
        // callers check for an id of 0 or more.
        if (callId < 0 || !incoming) return -1;
        // Returns as soon as the 200 is handed over. The call is not yet connected on alice's
        // side, which is why callers open the screen and then pump until mConnected.
        far.endpoint.callAnswer(incoming->callId, 200);
        return callId;
    }
    // The call the service lists for a remote number, waiting for it to come.
    int32_t listedCallFrom(const std::string& remote) {
        // Id 0 is valid, so -1 stands for not found and is also what the caller gets when the wait
        // runs out.
        int32_t found = -1;
        uitest::pumpUntil([&] {
            // The loop has no early exit: with two listed calls from the same number the later one
            // in the list wins.
            for (const auto& record : center->callArray())
                if (record->text(lumoro::CallRecord::kRemotePhone) == remote) found = record->callId();
            return found >= 0;
        }, 10);
        return found;
    }
    std::string getMessage() {
        // Each request takes one event off the queue. Header 101 with value "bob" becomes "101
        // bob"; header 300 is read as an empty queue and becomes the empty string, as does a reply
        // that is no object.
        const plat::Value reply = controlGet("/getMessage?");
        if (!reply.is_object()) return {};  // controlGet has said why
        const int header = reply.value("header", 0);
        return header == 300 ? std::string() : std::to_string(header) + " " + reply.value("value", std::string());
    }
    // Drains the queue, so a later call returns just what has arrived since. That lets a test
    // check its events in stages: the first test reads "101 bob" and "103 bob", then "101 carol"
    // alone.
    std::vector<std::string> allMessages() {
        std::vector<std::string> messages;
        // A queue that never runs dry is a fault of its own, not a reason to wait for ever.
        for (std::string m = getMessage(); !m.empty() && messages.size() < 100; m = getMessage()) messages.push_back(m);
        return messages;
    }

    // The far ends, farEnds_' two.
    inline static enginetest::FarEnd* bob_ = nullptr;
    inline static enginetest::FarEnd* carol_ = nullptr;
};

}  // namespace

TEST_F(CallScreenSipTest, AnAnsweredAudioCallReportsConnectedAndItsFirstDisconnectEndsTheScreenOnce) {
    // farCall is the id on bob's side and callId the one on alice's, for the same call. They are
    // not interchangeable: bob's endpoint takes the first, center and the screen the second.
    int farCall = -1;
    bob_->endpoint.callMake(bob_->accountId, "sip:alice@" + kamailio_->domain(), {}, &farCall, 0);
    const int32_t callId = listedCallFrom("bob");
    ASSERT_GE(callId, 0);
    auto screen = openScreen(CallViewController::kIncoming, "bob", callId, false);
    // The answer goes through the service, not through the screen, so mConnected shows that the
    // screen follows the call's events by itself.
    center->answerCall(callId, 200, false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
    // 101 was queued by the call's arrival and 103 by its connection. Reading them here also
    // empties the queue for the checks below.
    EXPECT_EQ(allMessages(), (std::vector<std::string>{"101 bob", "103 bob"}));
    EXPECT_EQ(controlGet("/agentStatus?").value("value", std::string()), "In_Talk");

    // Another caller's call comes and goes: this screen is not its screen.
    int carolCall = -1;
    carol_->endpoint.callMake(carol_->accountId, "sip:alice@" + kamailio_->domain(), {}, &carolCall, 0);
    const int32_t other = listedCallFrom("carol");
    ASSERT_GE(other, 0);
    // Ringing at carol's end first: a call is cancelled only once it has had a reply.
    ASSERT_TRUE(reaches(*carol_, carolCall, InviteState::Early));
    carol_->endpoint.callHangup(carolCall);
    // The service drops the record when carol's cancel has come through, so a missing record marks
    // the moment after which the screen could have reacted wrongly.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !center->getCallInfo(other); }, 10));
    // That nothing happens cannot be waited for, so the main thread gets a short fixed time in
    // which a wrong close or a stray event would show.
    uitest::pumpFor(0.2);
    EXPECT_TRUE(screen->callWindow()->isVisible());
    // Carol's unanswered call leaves its 101 and no 104. A 104 here would mean that the screen had
    // taken her disconnect for bob's.
    EXPECT_EQ(allMessages(), (std::vector<std::string>{"101 carol"}));

    bob_->endpoint.callHangup(farCall);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screen->callWindow()->isVisible(); }, 10));
    // Gives a second 104 time to arrive; without the pause the check below could pass before the
    // duplicate was queued.
    uitest::pumpFor(0.2);
    EXPECT_EQ(allMessages(), (std::vector<std::string>{"104 bob"}));
    EXPECT_EQ(controlGet("/agentStatus?").value("value", std::string()), "None");
    EXPECT_TRUE(screen->isFinished());
}

// The hang-up starts on alice's side and the disconnect then comes back from the stack, so there
// are two moments at which 104 could be reported. The test follows both and expects one.
TEST_F(CallScreenSipTest, HangingUpThroughTheControlInterfaceReportsTheEndOnce) {
    const int32_t callId = answeredCall(*bob_, "bob", false);
    ASSERT_GE(callId, 0);
    auto screen = openScreen(CallViewController::kOutgoing, "bob", callId, false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
    controlGet("/hangup?");
    // The window closes first; isFinished is waited for separately below, because the screen lives
    // on until the call's disconnect has reached it.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screen->callWindow()->isVisible(); }, 10));
    // The call was already received in answeredCall, so this just looks up bob's id for it.
    auto incoming = incomingAt(*bob_);
    ASSERT_TRUE(reaches(*bob_, incoming->callId, InviteState::Disconnected));
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->isFinished(); }, 10)) << "the disconnect came back";
    // The list starts with 103: a call placed from this side queues no 101.
    EXPECT_EQ(allMessages(), (std::vector<std::string>{"103 bob", "104 bob"}));
    EXPECT_EQ(controlGet("/agentStatus?").value("value", std::string()), "None");
}

// Hold shows on the screen of the side that held ("On hold") and, from the
// far side's offer, on the held side ("Held by the other side"); resuming
// takes either away.
TEST_F(CallScreenSipTest, AHeldCallIsShownAsHeldOnBothSides) {
    const int32_t callId = answeredCall(*bob_, "bob", false);
    ASSERT_GE(callId, 0);
    auto screen = openScreen(CallViewController::kOutgoing, "bob", callId, false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
    const int farCall = incomingAt(*bob_)->callId;
    // Asks bob's stack afresh on each poll. A query that fails reads as not held, so the wait for
    // the hold cannot pass on an error.
    auto bobHeld = [&] {
        lumoro::stack::CallInfo info;
        return bob_->endpoint.callGetInfo(farCall, &info) == lumoro::stack::kSuccess && info.remoteHold;
    };
    const auto caption = [&] { return screen->holdStateTextField()->stringValue(); };
    EXPECT_EQ(caption(), "");

    // The button toggles the hold. The caption changes within the press and is checked without
    // pumping, whereas bob learns of it from a new offer and has to be waited for.
    screen->holdButton()->press();
    EXPECT_EQ(caption(), "On hold");
    EXPECT_TRUE(uitest::pumpUntil(bobHeld, 10)) << "the far side learns it is held";
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "call-on-hold.png"));
    screen->holdButton()->press();
    EXPECT_EQ(caption(), "");
    EXPECT_TRUE(uitest::pumpUntil([&] { return !bobHeld(); }, 10));

    // Now the hold comes from bob, so alice's caption changes when his offer arrives and not at
    // once, as it did for her own button.
    bob_->endpoint.callHold(farCall);
    ASSERT_TRUE(uitest::pumpUntil([&] { return caption() == "Held by the other side"; }, 10));
    // The service's record carries the far side's hold as the text "YES", beside what the screen
    // shows.
    EXPECT_EQ(center->getCallInfo(callId)->text(lumoro::CallRecord::kRemoteHoldState), "YES");
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "call-held-by-far-side.png"));
    // Bob's renewed offer lifts his hold, and the empty caption shows that alice's side has taken
    // it in.
    bob_->endpoint.callReinvite(farCall, true);
    EXPECT_TRUE(uitest::pumpUntil([&] { return caption().empty(); }, 10));
    screen->hangup();
    // Bob is shared with the tests that follow, so the call is seen through to its end on his
    // side.
    ASSERT_TRUE(reaches(*bob_, farCall, InviteState::Disconnected));
}

// A video call on a machine without a camera (the engine lists only its own
// sources) says so on the call screen; a voice call says nothing of cameras.
TEST_F(CallScreenSipTest, AVideoCallWithoutACameraSaysSo) {
    // The count includes the engine's own sources, so a count of at most kDevicesAfterCameras
    // means that no camera is among them. A machine with a camera fails here with a clear message
    // instead of at the missing caption.
    ASSERT_LE(center->getCameraCount(), CallViewController::kDevicesAfterCameras) << "this machine has a camera";
    for (const bool video : {true, false}) {
        SCOPED_TRACE(video ? "video call" : "voice call");
        // Bob's lists are cleared per test and not per round, so the video call is his first and
        // the voice call his second. The same ordinal is used at the end of the round to find the
        // right call id.
        const int32_t callId = answeredCall(*bob_, "bob", video, video ? 1 : 2);
        ASSERT_GE(callId, 0);
        auto screen = openScreen(CallViewController::kOutgoing, "bob", callId, video);
        ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
        if (video) {
            ASSERT_TRUE(screen->noCameraTextField());
            EXPECT_EQ(screen->noCameraTextField()->stringValue(),
                      "No camera: the other side sees no picture of you.");
            // Being a child of the top bar is checked as well as the text, since a label that is
            // not in the view tree would hold its text and not be seen.
            EXPECT_EQ(screen->noCameraTextField()->superview(), screen->topBarView().get());
            ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "video-call-no-camera.png"));
        } else {
            EXPECT_FALSE(screen->noCameraTextField());
        }
        screen->hangup();
        // The first call has to be over before the second round places its own call to bob.
        ASSERT_TRUE(reaches(*bob_, incomingAt(*bob_, video ? 1 : 2)->callId, InviteState::Disconnected));
    }
}

TEST_F(CallScreenSipTest, InATwoLegVideoCallTheSecondLegsDisconnectKeepsTheWindow) {
    const int32_t first = answeredCall(*bob_, "bob", true);
    ASSERT_GE(first, 0);
    auto screen = openScreen(CallViewController::kOutgoing, "bob", first, true);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
    // The first leg is in the list once the video call is connected, so the counts below go from 1
    // to 2 and back to 1.
    ASSERT_EQ(screen->callIdArray().size(), 1u);
    // The second call is placed through the service, so the screen knows nothing of it until the
    // notification below adds it as a leg.
    const int32_t second = answeredCall(*carol_, "carol", true);
    ASSERT_GE(second, 0);
    lumoro::NotificationCenter::defaultCenter().post(lumoro::ADDMUTILVIDEOCALL, {},
                                                     lumoro::CallLegEntry::forCall(second, "carol").toUserInfo());
    // Two things have to hold: the screen lists the leg, and the service has the call as
    // confirmed. The record is tested for null first, because text() is called through it.
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->callIdArray().size() == 2 && center->getCallInfo(second) &&
                                                center->getCallInfo(second)->text("callstate") == "confirmed"; },
                                  10));
    // Lets the rest of the confirmation's handling run, so that "103 carol" is queued before carol
    // hangs up.
    uitest::pumpFor(0.1);

    auto carolIncoming = incomingAt(*carol_);
    carol_->endpoint.callHangup(carolIncoming->callId);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->callIdArray().size() == 1; }, 10));
    uitest::pumpFor(0.2);
    EXPECT_TRUE(screen->callWindow()->isVisible());
    // Both legs report their connection, but the end of one leg is not the end of the screen's
    // call. 104 follows below, with the last leg.
    EXPECT_EQ(allMessages(), (std::vector<std::string>{"103 bob", "103 carol"})) << "no 104 for the second leg";

    auto bobIncoming = incomingAt(*bob_);
    bob_->endpoint.callHangup(bobIncoming->callId);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screen->callWindow()->isVisible(); }, 10));
    EXPECT_EQ(allMessages(), (std::vector<std::string>{"104 bob"}));
}

TEST_F(CallScreenSipTest, AMeetingKeyJoinCallsTheJoinHostWithTheKeyAt720p) {
    // Both replies are in place before the key is entered, as the join goes through these two
    // requests before it places the call.
    service.reply("POST", "/new/rest/app/token/meeting/updateJoinMeetingInfo",
                  testsupport::Reply::json({{"status", "ok"}}));
    // The reply names bob as the join host while the screen is opened for carol, so the call
    // reaching bob shows that the host comes from the reply.
    service.reply("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo",
                  testsupport::Reply::json({{"status", "ok"},
                                            {"results", {{"join_host", "bob"}, {"origin_host", "o"}, {"resolution", "720p"}}}}));
    // No call exists yet, hence the id of -1; joining by key is what places one.
    auto screen = openScreen(CallViewController::kOutgoing, "carol", -1, true);
    screen->actionJoinMeetingKey(std::string("8800123"));
    auto incoming = incomingAt(*bob_);
    ASSERT_TRUE(incoming) << "the join host was called";
    // The key travels in a header of the INVITE, which is read here as bob received it.
    EXPECT_EQ(lumoro::stack::findHeader(incoming->headers, "X-Join-Conf"), "8800123");
    ASSERT_FALSE(video->notes().empty());
    // The reply's "720p" has become 1280x720. It is the first note, so the settings reached the
    // video side ahead of anything else noted there.
    EXPECT_EQ(video->notes().front(), "settings 1280x720 15 0");
    ASSERT_TRUE(uitest::pumpUntil([&] { return !opener->requests.empty(); }));
    EXPECT_GE(opener->requests.front().callId, 0);
    // The host is kept in the defaults. The fixture-driven tests check that the end of a call
    // takes it out again.
    EXPECT_EQ(defaults->string("join_host"), "bob");
    // Bob refuses with 486, Busy Here in SIP, so that no call is left ringing. The pause lets the
    // refusal be handled while the screen still exists.
    bob_->endpoint.callAnswer(incoming->callId, 486);
    uitest::pumpFor(0.2);
}

// ---- The incoming-call prompt on real calls ----------------------------------------------

namespace {

// Opens a prompt for a call without naming the caller: the party is nullopt and the id goes in as
// text. The test of the caller's parameters needs a party and makes its own prompt. The caller has
// to keep the returned pointer for as long as it uses the prompt.
std::shared_ptr<lumoro::ConfirmIncomingCallViewController> promptFor(CallScreenTest& test, int32_t callId,
                                                                      lumoro::CallScreenContext context,
                                                                      lumoro::CallScreenLinks links) {
    auto prompt = lumoro::ConfirmIncomingCallViewController::make({std::nullopt, std::to_string(callId), false, false},
                                                                 context, std::move(links));
    prompt->show();
    return prompt;
}

}  // namespace

TEST_F(CallScreenSipTest, TheControlInterfacesAnswerTakesTheCallAndTheHistoryRowFollowsIt) {
    int farCall = -1;
    bob_->endpoint.callMake(bob_->accountId, "sip:alice@" + kamailio_->domain(), {}, &farCall, 0);
    const int32_t callId = listedCallFrom("bob");
    ASSERT_GE(callId, 0);
    auto prompt = promptFor(*this, callId, context(), links());
    // Also empties the queue, so the events read at the end are those from the answer on.
    EXPECT_EQ(allMessages(), (std::vector<std::string>{"101 bob"}));
    auto rows = store->getHistoryByBatch(0, 30);
    ASSERT_EQ(rows.size(), 1u);
    // The history row is there while the call still rings, and it starts out as missed. Answering
    // changes it; a call that is declined stays as it was written.
    EXPECT_EQ(rows[0].historyType, lumoro::history_type::kIncomingMissed);

    controlGet("/answer?");
    // Bob's Confirmed shows that the answer went out over SIP, and the wait gives the prompt time
    // to open the window checked next.
    ASSERT_TRUE(reaches(*bob_, farCall, InviteState::Confirmed));
    ASSERT_TRUE(prompt->openedCallWindow());
    auto screen = prompt->openedCallWindow()->callViewController();
    EXPECT_TRUE(prompt->isClosed());
    // The window takes over the ringing call under the same id and does not place a new one.
    EXPECT_EQ(screen->mCallid(), callId);
    EXPECT_EQ(screen->mCallType(), 0);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
    // rows is a copy read before the answer, so the row is fetched again by its id.
    EXPECT_EQ(store->querySingleHistoryById(rows[0].ID)->historyType, lumoro::history_type::kIncomingAnswered);

    bob_->endpoint.callHangup(farCall);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->isFinished(); }, 10));
    uitest::pumpFor(0.2);
    auto messages = allMessages();
    // The queue holds the events since the answer too, so this looks for 104 among them and does
    // not compare the whole list.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "104 bob"), messages.end());
    EXPECT_GT(store->querySingleHistoryById(rows[0].ID)->endTime, 0);
}

// Answered with voice, a call asks for the caller's client parameters: the
// answer goes first, the window opens once the reply is in, and peer-to-peer
// audio stays as the reply says (the next call placed carries it).
TEST_F(CallScreenSipTest, AnAnsweredCallTakesPeerToPeerAudioFromTheCallersParameters) {
    constexpr const char* kParams = "/new//rest/app/token/client/setParams";
    // Turns the own side's switch on, so the difference between the cases comes from the replies
    // alone.
    store->setIs_support_p2p(1);
    // A reply to the parameter request, and the X-Audio-Path expected on the next call placed
    // after it.
    struct Case {
        const char* name;
        testsupport::Reply reply;
        const char* nextPath;
    };
    const plat::Value allowing = plat::Value::array({{{"platform", "mac"}, {"audio_support_p2p", 1}}});
    // The order is part of the test. The first case leads to "p2p", so the refusal after it shows
    // that the allowance is not carried over; a reply that is no JSON is treated like a refusal.
    const std::vector<Case> cases = {
        {"the caller's set names the switch",
         testsupport::Reply::json({{"status", "ok"}, {"lastlogin_platform", "mac"}, {"results", allowing}}), "p2p"},
        {"a refusal", testsupport::Reply::json({{"status", "fail"}}), "svr"},
        {"no JSON", testsupport::Reply::text("<html>"), "svr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("POST", kParams, c.reply);
        // The request log grows over the rounds. Counting first and waiting for one more keeps an
        // earlier round's request from being taken for this one.
        const size_t asked = service.requestsTo("POST", kParams).size();
        int farCall = -1;
        bob_->endpoint.callMake(bob_->accountId, "sip:alice@" + kamailio_->domain(), {}, &farCall, 0);
        const int32_t callId = listedCallFrom("bob");
        ASSERT_GE(callId, 0);
        ASSERT_TRUE(reaches(*bob_, farCall, InviteState::Early));
        auto prompt = lumoro::ConfirmIncomingCallViewController::make(
            {lumoro::CallParty{"bob", "Bob", "Bob", false}, std::to_string(callId), false, false}, context(), links());
        prompt->show();
        prompt->answerButton()->press();
        // The answer is seen at bob's end before the request and the window are looked for: the
        // caller is not kept ringing while the parameters are fetched.
        ASSERT_TRUE(reaches(*bob_, farCall, InviteState::Confirmed));
        auto request = waitForRequest("POST", kParams, asked + 1);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->field("lumoro_id"), "bob");
        ASSERT_TRUE(uitest::pumpUntil([&] { return prompt->openedCallWindow() != nullptr; }, 10))
            << "the window follows the reply";
        bob_->endpoint.callHangup(farCall);
        ASSERT_TRUE(uitest::pumpUntil([&] { return prompt->openedCallWindow()->callViewController()->isFinished(); }, 10));

        // Carol's list grows by one call a round, so the next one is awaited by number: in the
        // second round before is 1 and the wait is for 2. The count is taken under her lock and
        // before the call is placed, or the new call could already be in it.
        const size_t before = [&] {
            std::lock_guard lock(carol_->mutex);
            return carol_->incoming.size();
        }();
        ASSERT_GE(center->call("carol", false, false, false), 0);
        auto next = incomingAt(*carol_, before + 1);
        ASSERT_TRUE(next);
        EXPECT_EQ(lumoro::stack::findHeader(next->headers, "X-Audio-Path"), c.nextPath);
        // Carol does not answer these calls, so they are ended from this side, and the list has to
        // be empty before bob calls again.
        for (const auto& call : center->callArray())
            if (call) center->endCall(call->callId(), false);
        ASSERT_TRUE(uitest::pumpUntil([&] { return center->callArray().empty(); }, 10));
    }
}

// The prompt, the status and the service's record change within the button press and are checked
// without pumping. The 486 has to cross the network, so it alone is waited for.
TEST_F(CallScreenSipTest, DecliningFromThePromptSendsBusyHere) {
    int bobCall = -1;
    bob_->endpoint.callMake(bob_->accountId, "sip:alice@" + kamailio_->domain(), {}, &bobCall, 0);
    const int32_t fromBob = listedCallFrom("bob");
    ASSERT_GE(fromBob, 0);
    auto prompt = promptFor(*this, fromBob, context(), links());
    EXPECT_EQ(controlGet("/agentStatus?").value("value", std::string()), "In_Ring");
    // Ringing at bob's end: the engine takes an answer only once it has announced the call.
    ASSERT_TRUE(reaches(*bob_, bobCall, InviteState::Early));
    prompt->rejectButton()->press();
    EXPECT_TRUE(prompt->isClosed());
    EXPECT_EQ(controlGet("/agentStatus?").value("value", std::string()), "None");
    EXPECT_FALSE(center->getCallInfo(fromBob));
    auto rows = store->getHistoryByBatch(0, 1);
    ASSERT_EQ(rows.size(), 1u);
    // Declining leaves the row as missed, the type it was given when the call came in.
    EXPECT_EQ(rows[0].historyType, lumoro::history_type::kIncomingMissed);
    // reaches compares the state alone; here the status code counts too, since a cancelled or
    // failed call also ends in Disconnected.
    EXPECT_TRUE(farSees(*bob_, [&] {
        return std::any_of(bob_->events.begin(), bob_->events.end(), [&](const auto& e) {
            return e.first == bobCall && e.second.state == InviteState::Disconnected && e.second.statusCode == 486;
        });
    })) << "the far end hears the decline as 486";
    EXPECT_FALSE(prompt->openedCallWindow());
}

TEST_F(CallScreenSipTest, AnotherCallsEndLeavesThePromptOpenAndItsOwnEndClosesIt) {
    int bobCall = -1, carolCall = -1;
    bob_->endpoint.callMake(bob_->accountId, "sip:alice@" + kamailio_->domain(), {}, &bobCall, 0);
    const int32_t fromBob = listedCallFrom("bob");
    carol_->endpoint.callMake(carol_->accountId, "sip:alice@" + kamailio_->domain(), {}, &carolCall, 0);
    const int32_t fromCarol = listedCallFrom("carol");
    ASSERT_GE(fromBob, 0);
    ASSERT_GE(fromCarol, 0);
    // Both calls are listed before either prompt opens, so the two prompts are up together and
    // receive the same events.
    auto bobPrompt = promptFor(*this, fromBob, context(), links());
    auto carolPrompt = promptFor(*this, fromCarol, context(), links());

    // Carol gives up: only her prompt closes; bob's call keeps ringing.
    ASSERT_TRUE(reaches(*carol_, carolCall, InviteState::Early));
    carol_->endpoint.callHangup(carolCall);
    ASSERT_TRUE(uitest::pumpUntil([&] { return carolPrompt->isClosed(); }, 10));
    // Time for bob's prompt to close wrongly on carol's event, which is what the next check rules
    // out.
    uitest::pumpFor(0.2);
    EXPECT_FALSE(bobPrompt->isClosed());
    EXPECT_TRUE(center->getCallInfo(fromBob));

    ASSERT_TRUE(reaches(*bob_, bobCall, InviteState::Early));
    bob_->endpoint.callHangup(bobCall);
    ASSERT_TRUE(uitest::pumpUntil([&] { return bobPrompt->isClosed(); }, 10));
    EXPECT_FALSE(bobPrompt->openedCallWindow());
    EXPECT_EQ(controlGet("/agentStatus?").value("value", std::string()), "None");
}

// Call ids are reused once free. The prompt of an ended call must not act on its id when it
// closes, or it would end a stranger's call. To make the case, bob's call has to end and carol's
// has to arrive before the main thread is pumped again.
TEST_F(CallScreenSipTest, APromptWhoseCallEndedLeavesTheNextCallOfItsIdRinging) {
    int bobCall = -1, carolCall = -1;
    bob_->endpoint.callMake(bob_->accountId, "sip:alice@" + kamailio_->domain(), {}, &bobCall, 0);
    const int32_t fromBob = listedCallFrom("bob");
    ASSERT_GE(fromBob, 0);
    auto bobPrompt = promptFor(*this, fromBob, context(), links());
    ASSERT_TRUE(reaches(*bob_, bobCall, InviteState::Early));
    // Bob gives up and carol calls before the main thread hears of it, as
    // under load: her call takes the id bob's had.
    const auto farReachesUnpumped = [](enginetest::FarEnd& far, int callId, InviteState state) {
        // waitFor is used in place of pumpUntil so that the main thread handles nothing meanwhile:
        // bob's disconnect has to stay unseen by the prompt until carol's call is in. The
        // predicate takes the far end's lock itself.
        return testsupport::waitFor([&] {
            std::lock_guard lock(far.mutex);
            return std::any_of(far.events.begin(), far.events.end(),
                               [&](const auto& e) { return e.first == callId && e.second.state == state; });
        }, 10);
    };
    bob_->endpoint.callHangup(bobCall);
    ASSERT_TRUE(farReachesUnpumped(*bob_, bobCall, InviteState::Disconnected));
    // The engine lets go of his call on its own thread, then the id is free.
    ASSERT_TRUE(testsupport::waitFor([] { return lumoro::get_session_count() == 0; }, 10));
    // Placed once the engine has no session left; any earlier, and her call could be given a
    // different id from bob's.
    carol_->endpoint.callMake(carol_->accountId, "sip:alice@" + kamailio_->domain(), {}, &carolCall, 0);
    ASSERT_TRUE(farReachesUnpumped(*carol_, carolCall, InviteState::Early));

    // The first pumping since bob hung up: his prompt now hears of the disconnect while carol's
    // call already holds the id.
    ASSERT_TRUE(uitest::pumpUntil([&] { return bobPrompt->isClosed(); }, 10));
    const int32_t fromCarol = listedCallFrom("carol");
    // The premise of the test. With two different ids the checks below would pass without having
    // tried anything.
    ASSERT_EQ(fromCarol, fromBob) << "the engine gave carol's call another id: the case is not made";
    // Half a second for a wrong hang-up to travel to carol's end.
    uitest::pumpFor(0.5);
    {
        // The extra block releases the lock before her endpoint is used again and the main thread
        // is pumped.
        std::lock_guard lock(carol_->mutex);
        EXPECT_FALSE(std::any_of(carol_->events.begin(), carol_->events.end(), [&](const auto& e) {
            return e.first == carolCall && e.second.state == InviteState::Disconnected;
        })) << "carol's call was ended by the closed prompt of bob's";
    }
    EXPECT_TRUE(center->getCallInfo(fromCarol));
    carol_->endpoint.callHangup(carolCall);
    ASSERT_TRUE(uitest::pumpUntil([&] { return center->callArray().empty(); }, 10));
}

TEST_F(CallScreenSipTest, ACameraFromTheListStreamsFromALoopbackServerIntoTheCallUntilStopped) {
    // Where the camera source cannot run the test is skipped, not failed.
    if (!testsupport::RtspSource::available()) GTEST_SKIP() << "the RTSP camera cannot run here";
    testsupport::RtspSource camera;
    ASSERT_TRUE(camera.start()) << camera.error();
    // What discovery reports of a camera: index, profile, token, then the stream address.
    engine->cameraTexts = std::vector<std::string>{"0|main profile|IPCProfilesToken0|" + camera.url()};
    const int32_t callId = answeredCall(*bob_, "bob", true);
    ASSERT_GE(callId, 0);
    auto screen = openScreen(CallViewController::kOutgoing, "bob", callId, true);
    // The camera button is part of the wait because it may not exist at the moment the call
    // connects, and it is pressed next.
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected() && screen->onvifButton(); }, 10));

    screen->onvifButton()->press();
    // Of the text's four fields, parted by bars, the list keeps the last one, the stream address.
    ASSERT_EQ(CallViewController::onvifArray(), (std::vector<std::string>{camera.url()}));
    // Choosing the row is what starts the share; there is no separate start button.
    screen->onvifTableView()->selectRow(0);
    ASSERT_TRUE(screen->mIsOnvif());
    // Looks the session up afresh on each use, so a session that has gone shows as null and not as
    // a stale pointer.
    auto session = [&] { return lumoro::get_session(callId); };
    // The stream is opened in the background after the row is chosen, so it gets a longer wait
    // than the call steps do.
    ASSERT_TRUE(uitest::pumpUntil([&] { return session() && session()->camera_stream != nullptr; }, 20))
        << "the call's camera stream reached the RTSP server";
    EXPECT_EQ(session()->camera_streaming, 1);
    EXPECT_EQ(engine->notes.back(), "layout 7");

    screen->stopOnvifShare();
    EXPECT_FALSE(screen->mIsOnvif());
    // Stopping the share takes the stream from the call and leaves the call itself up, so the
    // session must still be there.
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->camera_streaming, 0);
    EXPECT_EQ(session()->camera_stream, nullptr);
    // The window has the 600 by 140 that an ungrown call window has in the fixture-driven tests.
    EXPECT_EQ(screen->windowFrame().size, (plat::Size{600, 140}));
    screen->doExitCall();
}

TEST_F(CallScreenSipTest, RemoteDigitsFromAPermittedSenderReachTheFarEndAndOthersAreDropped) {
    // Makes "desk" a permitted sender; "mallory" is left out of the list.
    center->setAgentDeskNumbers({"desk"});
    const int32_t callId = answeredCall(*bob_, "bob", false);
    ASSERT_GE(callId, 0);
    auto screen = openScreen(CallViewController::kOutgoing, "bob", callId, false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
    // Collects the digits bob received, in order. A user event whose text holds "Signal=4" gives
    // "4": the marker is 7 characters long and one character is taken after it. It takes no lock,
    // so the last check holds bob's mutex around it.
    auto digitsAtBob = [&] {
        std::string digits;
        for (const auto& [id, e] : bob_->events)
            if (e.kind == lumoro::stack::CallEvent::Kind::User && e.userValue.find("Signal=") != std::string::npos)
                digits += e.userValue.substr(e.userValue.find("Signal=") + 7, 1);
        return digits;
    };
    // Posts the command as a notification, with the sender stored in the command itself; the
    // permission check has that name to go by.
    auto remote = [](const std::string& sender, const std::string& digits) {
        const plat::Value command = {{"handle_type", "remote_control_down_volume"},
                                     {"handle_info", {{"dtmf_number", digits}}},
                                     {lumoro::kRemoteControlSenderKey, sender}};
        lumoro::NotificationCenter::defaultCenter().post(lumoro::REMOTECONTROLHANDLE, {},
                                                         lumoro::UserInfo::fromValue(command));
    };
    // The refused sender goes first. Had its digit been let through, it would have come ahead of
    // the other and bob would have read "94".
    remote("mallory", "9");
    remote("desk", "4");
    EXPECT_TRUE(farSees(*bob_, [&] { return digitsAtBob() == "4"; })) << digitsAtBob();
    // The wait above ends as soon as "4" is there, so a digit that came late needs this time to
    // show.
    uitest::pumpFor(0.3);
    {
        std::lock_guard lock(bob_->mutex);
        EXPECT_EQ(digitsAtBob(), "4") << "the other sender's digit never went out";
    }
    screen->doExitCall();
}
