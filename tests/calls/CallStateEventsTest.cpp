// The call-state events a screen follows: its own call and its legs, the
// connected and ended events of the control interface (104 once per ended
// call), events of calls that are not the screen's, added legs, the
// meeting caption and the one-time video set-up.

#include "CallScreenFixture.h"
#include "calls/ConfirmIncomingCallViewController.h"
#include "calls/CallScreenNames.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "service/control/ResponseAgentStatus.h"
#include "telephony/CallRecord.h"
#include "telephony/TelephonyNames.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;

namespace {

using CallStateEventsTest = CallScreenTest;

// Reads the agent status straight from the shared object, where the tests on real calls ask for it
// over HTTP. It is one status for the whole program and not one per screen, which is what the
// tests with two calls rely on.
std::string status() { return lumoro::ResponseAgentStatus::shareInstance().getCurrentStatus(); }

// A call record in the service's own list (as placing a call makes it).
lumoro::CallRecordPtr listedCall(lumoro::phoneCallCenter& center, int32_t callId, const std::string& remote) {
    // Setting a call's window, even to null, makes the service hold a record for the id. Without
    // it getCallInfo would find nothing and the next line would write through a null pointer.
    center.setCallVideoWindow(callId, nullptr);
    lumoro::CallRecordPtr record = center.getCallInfo(callId);
    record->set(lumoro::CallRecord::kRemotePhone, remote);
    return record;
}

// Posts an event that carries the service's own record. Delivery is immediate: callers check the
// effect on the next line without pumping.
void postRecord(const char* name, const lumoro::CallRecordPtr& record) {
    lumoro::Notification::performData(name, lumoro::CallRecord::userInfoFor(record));
}

}  // namespace

// Takes a voice call through its states by posted events alone, with no SIP behind them, and
// checks what one disconnect from the far end sets off.
TEST_F(CallStateEventsTest, AnAudioCallEndedByTheFarEndClosesTheScreenWithOneEndedEvent) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 4, false);
    EXPECT_EQ(status(), "Out_Ring");
    postStateChange(lumoro::CALL_STATE_CHANGE, 4, "bob");
    EXPECT_TRUE(screen->callIdArray().empty()) << "an audio call lists no legs";
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 4, "bob");
    EXPECT_EQ(status(), "Out_Talk");
    EXPECT_TRUE(screen->mConnected());
    // The store's flag is set for a voice call too, in spite of its name.
    EXPECT_TRUE(store->IsVideoCalling());
    int closed = 0;
    // The observer is registered under this token and later removed by its address. The callback
    // holds a reference to the local counter, so it has to be gone before the test returns.
    auto token = std::make_shared<int>(0);
    lumoro::NotificationCenter::defaultCenter().addObserver(token, lumoro::CLOSEWINDOW,
                                                            [&](const lumoro::NotificationEvent&) { ++closed; });
    // Put there by hand so that its removal at the end of the call can be seen.
    defaults->set("join_host", "h");
    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 4, "bob");
    EXPECT_FALSE(screen->callWindow()->isVisible());
    EXPECT_EQ(status(), "None");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(defaults->has("join_host"));
    // The shell is told 4 when no call is left; while a voice call is up it is told 5, as the
    // two-call test below shows.
    EXPECT_EQ(shell->states.back(), 4);
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"103 bob", "104 bob"}));
    EXPECT_TRUE(screen->isFinished()) << "nothing of the screen lives on";
    lumoro::NotificationCenter::defaultCenter().removeObserver(token.get());
}

// When the screen ends the call there are two sources for 104: the service, which drops the
// record, and the disconnect that follows. The second must finish the screen without a second
// report.
TEST_F(CallStateEventsTest, ACallTheScreenEndsItselfIsReportedOnceByTheService) {
    // The service can end just a call it has a record of, so the record is made before the screen
    // opens.
    listedCall(*center, 7, "bob");
    auto screen = openScreen(CallViewController::kIncoming, "bob", 7, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 7, "bob");
    EXPECT_EQ(status(), "In_Talk");
    screen->doExitCall();
    uitest::pumpFor(0.05);  // the leg loop runs on the main queue
    EXPECT_FALSE(center->getCallInfo(7)) << "the service ended the call";
    EXPECT_FALSE(screen->isFinished()) << "waiting for the call's disconnect";
    // The service took the record away, so its disconnect comes without one.
    lumoro::Notification::performData(lumoro::CALL_STATE_DISCONNECTED, nullptr);
    EXPECT_TRUE(screen->isFinished());
    EXPECT_EQ(status(), "None");
    // The 104 came from the service when it ended the call; the bare disconnect added nothing to
    // it.
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"103 bob", "104 bob"})) << "104 once";
}

TEST_F(CallStateEventsTest, EventsOfCallsThatAreNotTheScreensChangeNothing) {
    // The record is what keeps the bare disconnect below from being taken for this screen's. In
    // the test above the same event finishes the screen, because its call is no longer listed.
    listedCall(*center, 4, "bob");
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 4, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 9, "carol");
    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 9, "carol");
    // A disconnect without a record while the screen's call is still listed.
    lumoro::Notification::performData(lumoro::CALL_STATE_DISCONNECTED, nullptr);
    // Both of these name call 9 and are not for this screen; the first keys the id as "call_id",
    // the second as "callid".
    lumoro::NotificationCenter::defaultCenter().post(lumoro::TIMEOUTENDPHONE, {},
                                                     lumoro::UserInfo::fromValue({{"call_id", "9"}}));
    lumoro::NotificationCenter::defaultCenter().post(
        lumoro::JOINMEETINGAGAIN, {}, lumoro::UserInfo::fromValue({{"callid", "9"}, {"hangup_type", "type1"}}));
    uitest::pumpFor(0.05);
    EXPECT_TRUE(screen->callWindow()->isVisible());
    EXPECT_EQ(status(), "Out_Ring");
    EXPECT_TRUE(takeControlEvents().empty());
    EXPECT_TRUE(service.requests().empty()) << "no leave request for another call";
}

TEST_F(CallStateEventsTest, ASecondLegsDisconnectKeepsAVideoScreenOpen) {
    // The position is chosen so that the window's frame can be compared in full after a leg has
    // gone.
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 4, true, {100, 500});
    postStateChange(lumoro::CALL_STATE_CHANGE, 4, "bob");
    postStateChange(lumoro::CALL_STATE_CHANGE, 4, "bob");
    ASSERT_EQ(screen->callIdArray().size(), 1u) << "one own leg, however many state changes";
    // A leg is id and number together, so the entry compares equal just when both match.
    EXPECT_EQ(screen->callIdArray()[0], lumoro::CallLegEntry::forCall(4, "bob"));
    lumoro::NotificationCenter::defaultCenter().post(lumoro::ADDMUTILVIDEOCALL, {},
                                                     lumoro::CallLegEntry::forCall(5, "carol").toUserInfo());
    ASSERT_EQ(screen->callIdArray().size(), 2u);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 4, "bob");
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 5, "carol");

    // The id is right and the number is not: a leg is removed when both fit, so the list stays at
    // two.
    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 5, "other");
    EXPECT_EQ(screen->callIdArray().size(), 2u) << "no leg has that number";
    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 5, "carol");
    EXPECT_EQ(screen->callIdArray().size(), 1u);
    EXPECT_TRUE(screen->callWindow()->isVisible());
    EXPECT_EQ(screen->windowFrame(), plat::Rect(100, 500, 600, 140)) << "a window that had not grown stays put";
    // Two connections and no 104, although carol's leg has ended: the screen's call goes on with
    // bob.
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"103 bob", "103 carol"}));
    // With the last leg gone the window closes and the one 104 is reported, under bob's number.
    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 4, "bob");
    EXPECT_FALSE(screen->callWindow()->isVisible());
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"104 bob"}));
}

TEST_F(CallStateEventsTest, AddedLegsWithoutIdOrNumberAreIgnored) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 4, true);
    postStateChange(lumoro::CALL_STATE_CHANGE, 4, "bob");
    // In turn: no number, no id, and an id that is an array and not text. Below them comes a
    // notification without user info.
    for (const plat::Value& bad : {plat::Value{{"callid", "6"}}, plat::Value{{"callphone", "x"}},
                                   plat::Value{{"callid", plat::Value::array()}, {"callphone", "x"}}})
        lumoro::NotificationCenter::defaultCenter().post(lumoro::ADDMUTILVIDEOCALL, {},
                                                         lumoro::UserInfo::fromValue(bad));
    lumoro::NotificationCenter::defaultCenter().post(lumoro::ADDMUTILVIDEOCALL, {}, nullptr);
    // The one leg left is bob's own, listed by the state change above.
    EXPECT_EQ(screen->callIdArray().size(), 1u);
}

TEST_F(CallStateEventsTest, AMeetingScreenShowsOneMeetingCaption) {
    directory->users["alice"] = {"alice", "Alice Ng", "Alice N.", false};
    auto screen = openScreen(CallViewController::kOutgoing, "h", 4, true);
    // Set before the first state change, because the caption is made while the change is handled.
    screen->setMMeetingKey("8800123");
    // Three equal changes, as a call may report several; a caption or label added per event would
    // show up three times.
    for (int i = 0; i < 3; ++i) postStateChange(lumoro::CALL_STATE_CHANGE, 4, "h");
    ASSERT_TRUE(screen->meetingKeyTextField());
    EXPECT_EQ(screen->meetingKeyTextField()->stringValue(), "Meeting: 8800123");
    EXPECT_EQ(screen->meetingKeyTextField()->frame().origin, (plat::Point{20, 100}));
    size_t captions = 0;
    // Counts by the text's beginning and not by meetingKeyTextField, which would point to one
    // label even if others had been added. Views that are not text fields are passed over by the
    // cast.
    for (const auto& view : screen->topBarView()->subviews())
        if (auto* label = dynamic_cast<lumoro::OVTextField*>(view.get()); label && label->stringValue().rfind("Meeting", 0) == 0)
            ++captions;
    EXPECT_EQ(captions, 1u);
    EXPECT_EQ(engine->notes.back().rfind("label Alice", 0), 0u) << "the own video label is set once";
    // The check on the last note shows the label's text; this one shows that it was sent a single
    // time.
    EXPECT_EQ(std::count_if(engine->notes.begin(), engine->notes.end(),
                            [](const std::string& n) { return n.rfind("label ", 0) == 0; }),
              1);
}

// With two calls, the agent status and the conversation's call bar follow
// the call that remains: bob's, held for carol's, reads "In_Hold" once
// carol's call ends, and "Out_Talk" when resumed; only the last call's end
// says no call is left.
TEST_F(CallStateEventsTest, TheStatusAndTheCallBarFollowTheCallThatRemains) {
    auto bob = openScreen(CallViewController::kOutgoing, "bob", 4, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 4, "bob");
    auto carol = openScreen(CallViewController::kIncoming, "carol", 5, false);
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 5, "carol");
    // Stands for the service putting bob's call on hold for carol's; bob's screen takes it as its
    // own hold.
    postRecord(lumoro::CALL_HELD_FOR_ANOTHER, listedCall(*center, 4, "bob"));
    ASSERT_TRUE(bob->mIsHold());
    // The status speaks for the call being talked on. Carol's came in, hence In_Talk, though bob's
    // was placed from here.
    EXPECT_EQ(status(), "In_Talk");
    // The hold's renewed offer confirms bob's call again: carol's call is still the one that is up.
    postStateChange(lumoro::CALL_STATE_CONFIRMED, 4, "bob");
    EXPECT_EQ(status(), "In_Talk");

    // Emptied so that the comparison below sees just what carol's end sent.
    shell->states.clear();
    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 5, "carol");
    EXPECT_FALSE(carol->callWindow()->isVisible());
    EXPECT_EQ(status(), "In_Hold") << "a held call is still a call";
    EXPECT_EQ(shell->states, std::vector<int>{5}) << "the bar still says a voice call is up";
    // The call was held, so this resumes it. Bob's was an outgoing call and the status reads
    // Out_Talk again, not In_Talk.
    bob->doHoldPhone();
    EXPECT_EQ(status(), "Out_Talk");

    // A second call rings and is declined, or its caller gives up: bob's status comes back.
    for (const bool declined : {true, false}) {
        SCOPED_TRACE(declined ? "declined" : "given up");
        // The prompt is made for call 9, an id that neither screen has, so its end must leave
        // bob's screen alone.
        auto prompt = lumoro::ConfirmIncomingCallViewController::make(
            {lumoro::CallParty{"7881000004", "Dave", "", false}, "9", false, false}, context(), links());
        prompt->show();
        EXPECT_EQ(status(), "In_Ring");
        // One round closes the prompt from this side, the other by a disconnect that carries the
        // record of call 9; both have to bring back the status that was there before the ringing.
        if (declined) prompt->doDeclinePhone();
        else postRecord(lumoro::CALL_STATE_DISCONNECTED, listedCall(*center, 9, "dave"));
        EXPECT_TRUE(prompt->isClosed());
        EXPECT_EQ(status(), "Out_Talk");
    }

    postStateChange(lumoro::CALL_STATE_DISCONNECTED, 4, "bob");
    // With bob's call gone there is nothing to fall back to, so the status is None and the shell
    // gets 4, which it did not get at carol's end.
    EXPECT_EQ(status(), "None");
    EXPECT_EQ(shell->states.back(), 4);
}
