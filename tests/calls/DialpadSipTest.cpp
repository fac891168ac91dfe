// The dial pad and the incoming-call prompt on real calls: kamailio on
// loopback and far ends of our own stack ("5550100199", "4321" and "bob").
// Calls leave as digits, on the account the digit map names, a key in a
// call reaches the far end as DTMF, a retried call's id reaches its window,
// and an INVITE from the far end opens the prompt through the service.

#include <algorithm>

#include "CallScreenFixture.h"
#include "EngineRecorder.h"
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

constexpr const char* kSecondRealm = "second.test";
constexpr const char* kClientParams = "/new//rest/app/token/client/setParams";

class DialpadSipTest : public CallScreenTest {
protected:
    static void SetUpTestSuite() {
        kamailio_ = new testsupport::Kamailio();
        if (!kamailio_->start()) {
            setupError_ = kamailio_->error();
            return;
        }
        installSoundDevices(0);
        for (const char* name : {"5550100199", "4321", "bob"}) {
            auto far = std::make_unique<enginetest::FarEnd>();
            if (!far->start(name, kamailio_->domain(), kamailio_->registrar("udp"), kamailio_->proxy("udp"),
                            kamailio_->password()))
                setupError_ = std::string("the far end ") + name + " did not register";
            farEnds_.push_back(far.release());
        }
    }
    static void TearDownTestSuite() {
        lumoro::teardownuac();
        for (auto* far : farEnds_) delete far;
        farEnds_.clear();
        lumoro::engine_set_sound_device_catalog({});
        delete kamailio_;
        kamailio_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        CallScreenTest::SetUp();
        saveAccountRow();
        setUpAgent();
    }
    void setUpAgent() {
        plat::Value proxy = {{"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", kamailio_->udpPort()}};
        const plat::Value sipInfo = {{"phone", "alice"},
                                     {"sip_passwd", kamailio_->password()},
                                     {"sip_realm", kamailio_->domain()},
                                     {"sip_authid", "alice"},
                                     {"sip_proxies", std::vector<plat::Value>{proxy}}};
        center->setUpWithSipInfo(sipInfo, {});
        ASSERT_TRUE(center->mUacSetup());
        ASSERT_TRUE(uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10));
    }

    static enginetest::FarEnd& far(size_t index) { return *farEnds_.at(index); }
    static enginetest::FarEnd& tenDigits() { return far(0); }
    static enginetest::FarEnd& extension() { return far(1); }
    static enginetest::FarEnd& bob() { return far(2); }

    template <class Condition>
    static bool farSees(enginetest::FarEnd& end, Condition condition) {
        return uitest::pumpUntil([&] {
            std::lock_guard lock(end.mutex);
            return condition();
        }, 10);
    }
    static std::optional<lumoro::stack::IncomingCall> incomingAt(enginetest::FarEnd& end) {
        if (!farSees(end, [&] { return !end.incoming.empty(); })) return std::nullopt;
        std::lock_guard lock(end.mutex);
        return end.incoming.back();
    }
    // The far end's digits received as DTMF in its call, in order.
    static std::string dtmfAt(enginetest::FarEnd& end) {
        std::string digits;
        for (const auto& [id, e] : end.events)
            if (e.kind == lumoro::stack::CallEvent::Kind::User && e.userValue.find("Signal=") != std::string::npos)
                digits += e.userValue.substr(e.userValue.find("Signal=") + 7, 1);
        return digits;
    }

    std::shared_ptr<DialpadView> makePad() {
        lumoro::DialpadLinks extra;
        extra.formatter = lumoro::formatNorthAmericanNumber;
        auto pad = lumoro::OVView::make<DialpadView>(plat::Rect(0, 0, 320, 420), context(), links(), extra);
        mainWindow->contentView()->addSubview(pad);
        return pad;
    }
    void endCallsOfPad(DialpadView& pad) {
        if (auto window = pad.lastCallWindow(); window && !window->isClosed()) {
            window->callViewController()->doExitCall();
            uitest::pumpUntil([&] { return center->callArray().empty(); }, 10);
        }
    }

    static testsupport::Kamailio* kamailio_;
    static std::vector<enginetest::FarEnd*> farEnds_;
    static std::string setupError_;
};

testsupport::Kamailio* DialpadSipTest::kamailio_ = nullptr;
std::vector<enginetest::FarEnd*> DialpadSipTest::farEnds_;
std::string DialpadSipTest::setupError_;

}  // namespace

TEST_F(DialpadSipTest, AFormattedNumberLeavesAsDigitsAndKeysInTheCallReachTheFarEndAsDtmf) {
    auto pad = makePad();
    pad->phoneNumber()->setStringValue("(555) 010-0199");
    pad->callButtons().at(0)->selector()();  // "Voice Call"
    auto incoming = incomingAt(tenDigits());
    ASSERT_TRUE(incoming) << kamailio_->log();
    EXPECT_NE(incoming->toUri.find("sip:5550100199@"), std::string::npos) << incoming->toUri;
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"102 5550100199"}));
    ASSERT_TRUE(pad->lastCallWindow());
    auto screen = pad->lastCallWindow()->callViewController();
    EXPECT_EQ(screen->mCallid(), pad->mCallId());
    EXPECT_EQ(screen->mCallPhone(), "5550100199");
    EXPECT_EQ(*store->getLastCallNumber(), "5550100199");

    tenDigits().endpoint.callAnswer(incoming->callId, 200);
    ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConnected(); }, 10));
    for (const char* key : {"5", "#"}) pad->keyWithText(key)->press();
    EXPECT_TRUE(farSees(tenDigits(), [&] { return dtmfAt(tenDigits()) == "5#"; })) << dtmfAt(tenDigits());
    EXPECT_EQ(pad->phoneNumber()->stringValue(), "(555) 010-01995#");
    endCallsOfPad(*pad);
}

TEST_F(DialpadSipTest, TheDigitMapSendsANumberOutOnTheSecondaryAccountWithItsRealm) {
    lumoro::clear_snd_acc_info();
    const std::string port = std::to_string(kamailio_->udpPort());
    ASSERT_EQ(lumoro::set_second_acc_info(1, "2001", kamailio_->password().c_str(), kSecondRealm, "127.0.0.1", 1,
                                          "2001", "UDP", port.c_str(), "", 0),
              1);
    lumoro::add_secondary_acc();
    ASSERT_TRUE(uitest::pumpUntil([&] { return kamailio_->countInLog("from=sip:2001@second.test") >= 2; }, 10))
        << kamailio_->log();
    store->setSecondAccountArray(plat::Value::array({{{"sip_realm", kSecondRealm}}}));
    store->setOrg_digitmapDict({{"digitmap_0", "xx"}, {"digitmap_1", "43xx"}, {"digitmap_3", "xxxx"}});

    auto pad = makePad();
    pad->phoneNumber()->setStringValue("4321");
    pad->actionVoiceCall();
    EXPECT_EQ(store->digitmapNum(), 1) << "the lowest fitting entry";
    auto incoming = incomingAt(extension());
    ASSERT_TRUE(incoming) << kamailio_->log();
    EXPECT_NE(incoming->fromUri.find("2001@second.test"), std::string::npos) << incoming->fromUri;
    endCallsOfPad(*pad);
    lumoro::clear_snd_acc_info();
}

TEST_F(DialpadSipTest, ARetriedCallsIdGoesToTheWindowThatWasOpenedForIt) {
    lumoro::TelephonyTimings timings;
    timings.callRetryDelaySeconds = 1.0;
    center->setTimings(timings);
    ASSERT_TRUE(center->tearDownSip());
    auto pad = makePad();
    pad->phoneNumber()->setStringValue("4321");
    pad->actionVoiceCall();
    auto window = pad->lastCallWindow();
    ASSERT_TRUE(window) << "the first attempt failed, the second is on its way";
    EXPECT_EQ(window->callViewController()->mCallid(), -1);

    setUpAgent();  // in time for the second attempt
    auto incoming = incomingAt(extension());
    ASSERT_TRUE(incoming) << kamailio_->log();
    ASSERT_TRUE(uitest::pumpUntil([&] { return window->callViewController()->mCallid() >= 0; }, 5));
    EXPECT_EQ(pad->mCallId(), window->callViewController()->mCallid());
    EXPECT_TRUE(center->getCallInfo(pad->mCallId()));
    extension().endpoint.callAnswer(incoming->callId, 200);
    ASSERT_TRUE(uitest::pumpUntil([&] { return window->callViewController()->mConnected(); }, 10))
        << "the window follows the retried call";
    endCallsOfPad(*pad);
}

TEST_F(DialpadSipTest, AnInviteFromTheFarEndOpensThePromptAndItsDeclineReachesTheFarEndAs486) {
    auto screens = std::make_shared<lumoro::IncomingCallPromptScreens>(context(), links());
    center->setLinks({screens, nullptr, nullptr, nullptr});
    int farCall = -1;
    bob().endpoint.callMake(bob().accountId, "sip:alice@" + kamailio_->domain(), {}, &farCall, 0);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screens->openPrompts().empty(); }, 10));
    auto prompt = screens->openPrompts().front();
    EXPECT_EQ(prompt->mCallPhone(), "bob");
    EXPECT_EQ(prompt->usernameTextField()->stringValue(), "bob");
    EXPECT_TRUE(prompt->confirmWindow().isVisible());
    EXPECT_EQ(prompt->level(), lumoro::CallWindow::kOpenerLevel);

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
    EXPECT_GE(kamailio_->countInLog("REPLY 486"), 1u);
    EXPECT_TRUE(screens->openPrompts().empty());
}

TEST_F(DialpadSipTest, AnExtensionCallsItsDirectoryUserWithPeerToPeerAudioAsTheUsersClientAllows) {
    store->setIs_support_p2p(1);
    directory->users["4321"] = lumoro::CallParty{"bob", "Bob", "", false};
    // The entry of the platform bob signed in on last names the switch (its value does not count).
    const plat::Value results = plat::Value::array(
        {{{"platform", "linux"}}, {{"platform", "mac"}, {"audio_support_p2p", 0}}});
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
    EXPECT_EQ(takeControlEvents(), (std::vector<std::string>{"102 bob"}));
    ASSERT_TRUE(pad->lastCallWindow());
    EXPECT_EQ(pad->lastCallWindow()->callViewController()->mCallPhone(), "bob");
    endCallsOfPad(*pad);
}

TEST_F(DialpadSipTest, AVideoCallDuringAConnectedCallJoinsItWithoutAWindowOfItsOwn) {
    store->setIsVideoCalling(true);
    std::vector<lumoro::CallLegEntry> added;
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
    EXPECT_EQ(added[0], lumoro::CallLegEntry::forCall(pad->mCallId(), "5550100199"));
    EXPECT_FALSE(pad->lastCallWindow());
    EXPECT_TRUE(takeControlEvents().empty()) << "event 102 is the voice call's";
    lumoro::NotificationCenter::defaultCenter().removeObserver(token.get());
    center->endCall(pad->mCallId(), true);
    uitest::pumpUntil([&] { return center->callArray().empty(); }, 10);
}
