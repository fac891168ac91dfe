// The dial pad and the incoming-call prompt on real calls: kamailio on
// loopback and far ends of our own stack ("5550100199", "4321" and "bob").
// Calls leave as digits, on the account the digit map names, a key in a
// call reaches the far end as DTMF, a retried call's id reaches its window,
// and an INVITE from the far end opens the prompt through the service.

#include <algorithm>

#include "SipFarEndsFixture.h"
#include "calls/CallLegEntry.h"
#include "calls/CallScreenNames.h"
#include "calls/ConfirmIncomingCallViewController.h"
#include "calls/DialpadNumber.h"
#include "calls/DialpadView.h"
#include "calls/IncomingCallPromptScreens.h"
#include "calls/KeypadNumberField.h"
#include "foundation/NotificationCenter.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "testsupport/Kamailio.h"
#include "uikit/controls/OVButton.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::DialpadView;
using lumoro::stack::InviteState;

namespace {

// Tests place a pad in the fixture's main window, set the field's text and start a call, then
// follow it from both sides: the pad and its call window here, and the events gathered at a far
// end. The prompt test runs the other way round and lets the far end call in. Center, store,
// directory and the scripted service come from the fixture, and whatever a call depends on is set
// in them before the call action runs. Network results arrive while events are pumped, so they are
// awaited with a time limit.
constexpr const char* kSecondRealm = "second.test";
// The scripted reply and the awaited request share this one constant, so they cannot name
// different paths. The doubled slashes belong to it.
constexpr const char* kClientParams = "/new//rest/app/token/client/setParams";

class DialpadSipTest : public SipFarEndsTest {
protected:
    // Only the formatter is set in the extra links. The question about an open meeting stays at
    // its default, since no test here marks a meeting as open.
    std::shared_ptr<DialpadView> makePad() {
        lumoro::DialpadLinks extra;
        extra.formatter = lumoro::formatNorthAmericanNumber;
        auto pad = lumoro::OVView::make<DialpadView>(plat::Rect(0, 0, 320, 420), context(), links(), extra);
        mainWindow->contentView()->addSubview(pad);
        return pad;
    }
    // Works through the pad's last window, so it does nothing for a pad without one or with a
    // closed one. The pump's result is not checked: the ten seconds only give the center time to
    // empty its call list before the fixture goes down.
    void endCallsOfPad(DialpadView& pad) {
        if (auto window = pad.lastCallWindow(); window && !window->isClosed()) {
            window->callViewController()->doExitCall();
            uitest::pumpUntil([&] { return center->callArray().empty(); }, 10);
        }
    }

};

}  // namespace

TEST_F(DialpadSipTest, AFormattedNumberLeavesAsDigitsAndKeysInTheCallReachTheFarEndAsDtmf) {
    auto pad = makePad();
    pad->phoneNumber()->setStringValue("(555) 010-0199");
    pad->callButtons().at(0)->selector()();  // "Voice Call"
    auto incoming = incomingAt(tenDigits());
    ASSERT_TRUE(incoming) << kamailio_->log();
    // The marks are gone from the request's address: "(555) 010-0199" in the field became
    // 5550100199 on the wire.
    EXPECT_NE(incoming->toUri.find("sip:5550100199@"), std::string::npos) << incoming->toUri;
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"102 5550100199"}));
    ASSERT_TRUE(pad->lastCallWindow());
    auto screen = pad->lastCallWindow()->callViewController();
    // Pad and window must hold the same call id, as the pad's keys and the window's state are both
    // checked against this one call below.
    EXPECT_EQ(screen->mCallid(), pad->mCallId());
    EXPECT_EQ(screen->mCallPhone(), "5550100199");
    EXPECT_EQ(*store->getLastCallNumber(), "5550100199");

    tenDigits().endpoint.callAnswer(incoming->callId, 200);
    // The keys wait for the connected state, because DTMF needs an answered call to travel in.
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
    for (const char* key : {"5", "#"}) pad->keyWithText(key)->press();
    EXPECT_TRUE(farSees(tenDigits(), [&] { return dtmfAt(tenDigits()) == "5#"; })) << dtmfAt(tenDigits());
    // Keys append their text as it is and the field is not grouped anew, so "5" and "#" simply
    // follow the formatted number.
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "(555) 010-01995#");
    endCallsOfPad(*pad);
}

TEST_F(DialpadSipTest, TheDigitMapSendsANumberOutOnTheSecondaryAccountWithItsRealm) {
    // The secondary accounts are reached through free functions and not through a fixture object,
    // so the test empties them before it starts and again at its end.
    lumoro::clear_snd_acc_info();
    const std::string port = std::to_string(kamailio_->udpPort());
    // Slot 1 is the number that the entry "digitmap_1" names below. The port is the one the
    // running kamailio listens on.
    ASSERT_EQ(lumoro::set_second_acc_info(1, "2001", kamailio_->password().c_str(), kSecondRealm, "127.0.0.1", 1,
                                          "2001", "UDP", port.c_str(), "", 0),
              1);
    lumoro::add_secondary_acc();
    // The account has to show up in the server's log before the call is placed, or the call could
    // leave ahead of its registration.
    ASSERT_TRUE(uitest::pumpUntil([&] { return kamailio_->countInLog("from=sip:2001@second.test") >= 2; }, 10))
        << kamailio_->log();
    store->setSecondAccountArray(plat::Value::array({{{"sip_realm", kSecondRealm}}}));
    // For "4321", "xx" is too short, while "43xx" and "xxxx" both fit. Index 1 comes before 3, so
    // account 1 is chosen.
    store->setOrg_digitmapDict({{"digitmap_0", "xx"}, {"digitmap_1", "43xx"}, {"digitmap_3", "xxxx"}});

    auto pad = makePad();
    pad->phoneNumber()->setStringValue("4321");
    pad->actionVoiceCall();
    EXPECT_EQ(store->digitmapNum(), 1) << "the lowest fitting entry";
    auto incoming = incomingAt(extension());
    ASSERT_TRUE(incoming) << kamailio_->log();
    // The caller's address carries the secondary account's user and realm, which shows that the
    // map's choice reached the INVITE and not just the store.
    EXPECT_NE(incoming->fromUri.find("2001@second.test"), std::string::npos) << incoming->fromUri;
    endCallsOfPad(*pad);
    lumoro::clear_snd_acc_info();
}

TEST_F(DialpadSipTest, ARetriedCallsIdGoesToTheWindowThatWasOpenedForIt) {
    lumoro::TelephonyTimings timings;
    // One second is long enough to check the window after the failed attempt and to start the
    // agent again before the retry.
    timings.callRetryDelaySeconds = 1.0;
    center->setTimings(timings);
    // Without an agent the first attempt is bound to fail.
    ASSERT_TRUE(center->tearDownSip());
    auto pad = makePad();
    pad->phoneNumber()->setStringValue("4321");
    pad->actionVoiceCall();
    auto window = pad->lastCallWindow();
    ASSERT_TRUE(window) << "the first attempt failed, the second is on its way";
    // -1 means that the window has no call yet. It stays open and waits for the retry's id.
    EXPECT_EQ(window->callViewController()->mCallid(), -1);

    setUpAgent();  // in time for the second attempt
    auto incoming = incomingAt(extension());
    ASSERT_TRUE(incoming) << kamailio_->log();
    // The far end can see the INVITE before the window has been given the id, so the id is awaited
    // separately.
    ASSERT_TRUE(uitest::pumpUntil([&] { return window->callViewController()->mCallid() >= 0; }, 5));
    EXPECT_EQ(pad->mCallId(), window->callViewController()->mCallid());
    EXPECT_TRUE(center->getCallInfo(pad->mCallId()));
    // An equal id alone would not prove that the window listens to the new call; the answer has to
    // change the window's state too.
    extension().endpoint.callAnswer(incoming->callId, 200);
    ASSERT_TRUE(uitest::pumpUntil([&] { return window->callViewController()->mConnected(); }, 10))
        << "the window follows the retried call";
    endCallsOfPad(*pad);
}

TEST_F(DialpadSipTest, AnInviteFromTheFarEndOpensThePromptAndItsDeclineReachesTheFarEndAs486) {
    auto screens = std::make_shared<lumoro::IncomingCallPromptScreens>(context(), links());
    // Only the prompt screens are linked, and they must be in place before the far end calls,
    // since the INVITE opens the prompt through them.
    center->setLinks({screens, nullptr, nullptr, nullptr});
    int farCall = -1;
    bob().endpoint.callMake(bob().accountId, "sip:alice@" + kamailio_->domain(), {}, &farCall, 0);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screens->openPrompts().empty(); }, 10));
    auto prompt = screens->openPrompts().front();
    EXPECT_EQ(prompt->mCallPhone(), "bob");
    EXPECT_EQ(prompt->usernameTextField()->stringValue(), "bob");
    EXPECT_TRUE(prompt->confirmWindow().isVisible());
    EXPECT_EQ(prompt->level(), lumoro::CallWindow::kOpenerLevel);

    // The far end must have seen its call ringing before the decline, so that the 486 ends a call
    // in progress. Events are matched by farCall to leave out those of other calls.
    ASSERT_TRUE(farSees(bob(), [&] {
        return std::any_of(bob().events.begin(), bob().events.end(),
                           [&](const auto& e) { return e.first == farCall && e.second.state == InviteState::Early; });
    }));
    prompt->rejectButton()->press();
    EXPECT_TRUE(farSees(bob(), [&] {
        return std::any_of(bob().events.begin(), bob().events.end(), [&](const auto& e) {
            return e.first == farCall && e.second.state == InviteState::Disconnected && e.second.statusCode == 486;
        });
    })) << kamailio_->log();
    // The server's log confirms that the reply passed through kamailio.
    EXPECT_GE(kamailio_->countInLog("REPLY 486"), 1u);
    EXPECT_TRUE(screens->openPrompts().empty());
}

TEST_F(DialpadSipTest, AnExtensionCallsItsDirectoryUserWithPeerToPeerAudioAsTheUsersClientAllows) {
    store->setIs_support_p2p(1);
    // The directory turns the dialled extension into a user, so the INVITE is expected at bob and
    // not at the extension's own far end.
    directory->users["4321"] = lumoro::CallParty{"bob", "Bob", "", false};
    // The entry of the platform bob signed in on last names the switch (its value does not count).
    const plat::Value results = plat::Value::array(
        {{{"platform", "linux"}}, {{"platform", "mac"}, {"audio_support_p2p", 0}}});
    // The last login was on "mac", which selects the second entry, the one that has
    // audio_support_p2p. The reply must be scripted before the call action, which sends the
    // request.
    service.reply("POST", kClientParams,
                  testsupport::Reply::json({{"status", "ok"}, {"lastlogin_platform", "mac"}, {"results", results}}));
    auto pad = makePad();
    pad->phoneNumber()->setStringValue("4321");
    pad->actionVoiceCall();
    auto request = waitForRequest("POST", kClientParams);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("lumoro_id"), "bob");
    auto incoming = incomingAt(bob());
    ASSERT_TRUE(incoming) << kamailio_->log();
    EXPECT_EQ(lumoro::stack::findHeader(incoming->headers, "X-Audio-Path"), "p2p");
    // Event and window name the user the call went to, not the "4321" that was typed.
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"102 bob"}));
    ASSERT_TRUE(pad->lastCallWindow());
    EXPECT_EQ(pad->lastCallWindow()->callViewController()->mCallPhone(), "bob");
    endCallsOfPad(*pad);
}

TEST_F(DialpadSipTest, AVideoCallDuringAConnectedCallJoinsItWithoutAWindowOfItsOwn) {
    // This flag alone plays the part of the connected call; no first call is placed.
    store->setIsVideoCalling(true);
    std::vector<lumoro::CallLegEntry> added;
    // The token identifies the observer: its address is what removes it again below.
    auto token = std::make_shared<int>(0);
    lumoro::NotificationCenter::defaultCenter().addObserver(
        token, lumoro::ADDMUTILVIDEOCALL, [&](const lumoro::NotificationEvent& event) {
            if (auto leg = lumoro::CallLegEntry::fromUserInfo(event.userInfo)) added.push_back(*leg);
        });
    auto pad = makePad();
    pad->phoneNumber()->setStringValue("555-0100199");
    pad->actionVideoCall();
    auto incoming = incomingAt(tenDigits());
    ASSERT_TRUE(incoming) << kamailio_->log();
    EXPECT_GT(incoming->videoLinesOffered, 0);
    ASSERT_EQ(added.size(), 1u);
    // The notification carries the new call's id and the bare digits, "555-0100199" without its
    // dash.
    EXPECT_EQ(added[0], lumoro::CallLegEntry::forCall(pad->mCallId(), "5550100199"));
    EXPECT_FALSE(pad->lastCallWindow());
    EXPECT_TRUE(takeControlEvents().empty()) << "event 102 is the voice call's";
    // The observer's lambda refers to the local vector, so it is removed before the call is ended
    // and more events are pumped.
    lumoro::NotificationCenter::defaultCenter().removeObserver(token.get());
    // There is no window for endCallsOfPad to work through, so the call is ended at the center by
    // its id.
    center->endCall(pad->mCallId(), true);
    uitest::pumpUntil([&] { return center->callArray().empty(); }, 10);
}
