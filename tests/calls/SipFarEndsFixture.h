#pragma once
// Call-screen tests on real calls: kamailio on loopback with far ends of
// our own stack registered (as "5550100199", "4321" and "bob" for most), and
// the telephony service signed in as "alice".

#include <initializer_list>

#include "CallScreenFixture.h"
#include "EngineRecorder.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "testsupport/Kamailio.h"
#include "uitest/UiTestEnvironment.h"

namespace calltest {

// Kamailio on loopback with far ends of our own stack registered under the
// names a suite gives, and the telephony service signed in as "alice".
class RegisteredFarEndsTest : public CallScreenTest {
protected:
    // Starts kamailio and registers the far ends, in that order in farEnds_;
    // what failed is kept for the tests to report.
    static void startFarEnds(std::initializer_list<const char*> names) {
        kamailio_ = new testsupport::Kamailio();
        if (!kamailio_->start()) {
            setupError_ = kamailio_->error();
            return;
        }
        installSoundDevices(0);
        for (const char* name : names) {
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
        setupError_.clear();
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

    // Waits for what the far end has seen, running our main loop meanwhile:
    // the screen places and ends calls from it.
    template <class Condition>
    static bool farSees(enginetest::FarEnd& end, Condition condition) {
        return uitest::pumpUntil([&] {
            std::lock_guard lock(end.mutex);
            return condition();
        }, 10);
    }
    // The far end's newest incoming call, once it has `count` of them.
    static std::optional<lumoro::stack::IncomingCall> incomingAt(enginetest::FarEnd& end, size_t count = 1) {
        if (!farSees(end, [&] { return end.incoming.size() >= count; })) return std::nullopt;
        std::lock_guard lock(end.mutex);
        return end.incoming.back();
    }

    inline static testsupport::Kamailio* kamailio_ = nullptr;
    inline static std::vector<enginetest::FarEnd*> farEnds_;
    inline static std::string setupError_;
};

// The far ends "5550100199", "4321" and "bob".
class SipFarEndsTest : public RegisteredFarEndsTest {
protected:
    static void SetUpTestSuite() { startFarEnds({"5550100199", "4321", "bob"}); }
    void SetUp() override {
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        CallScreenTest::SetUp();
        saveAccountRow();
        setUpAgent();
    }

    static enginetest::FarEnd& tenDigits() { return far(0); }
    static enginetest::FarEnd& extension() { return far(1); }
    static enginetest::FarEnd& bob() { return far(2); }

    // The far end's digits received as DTMF in its call, in order.
    static std::string dtmfAt(enginetest::FarEnd& end) {
        std::string digits;
        for (const auto& [id, e] : end.events)
            if (e.kind == lumoro::stack::CallEvent::Kind::User && e.userValue.find("Signal=") != std::string::npos)
                digits += e.userValue.substr(e.userValue.find("Signal=") + 7, 1);
        return digits;
    }
};

}  // namespace calltest
