// The agent's STUN and TURN settings reach the calls' media: an ICE audio line
// offers a relayed candidate from the TURN server, a plain line none.

#include <gtest/gtest.h>

#include "EngineRecorder.h"
#include "SymmetricNatStun.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/EngineMedia.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "testsupport/Kamailio.h"
#include "testsupport/Coturn.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/SilentSoundDevices.h"

using namespace lumoro;
using namespace enginetest;

namespace {

class NatTraversalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(relay_.start()) << relay_.error();
        ASSERT_TRUE(kamailio_.start()) << kamailio_.error();
        EngineRecorder::shared().install();
        testsupport::useSilentSoundDevices();
        ASSERT_TRUE(far_.start("bob", kamailio_.domain(), kamailio_.registrar("udp"), kamailio_.proxy("udp"),
                               kamailio_.password()));
    }
    void TearDown() override {
        teardownuac();
        engine_set_sound_device_catalog({});
    }

    bool setUpAgent() {
        const std::string port = std::to_string(kamailio_.udpPort());
        return setupuac(0, "alice", kamailio_.password().c_str(), kamailio_.domain().c_str(), "127.0.0.1", 1,
                        "alice", "UDP", port.c_str(), "") == 0 &&
               EngineRecorder::shared().waitFor("onRegisterStatus", 1, "200", nullptr, 5);
    }

    // Places a call to bob and answers the offer the far end received.
    lumoro::stack::IncomingCall call(int* callId) {
        const size_t before = far_.incoming.size();
        *callId = makecall("bob", "alice", kamailio_.domain().c_str(), 0, 0);
        EXPECT_GE(*callId, 0);
        EXPECT_TRUE(far_.waitFor([&] { return far_.incoming.size() > before; })) << kamailio_.log();
        std::lock_guard lock(far_.mutex);
        return far_.incoming.size() > before ? far_.incoming.back() : lumoro::stack::IncomingCall{};
    }

    testsupport::Coturn relay_;
    testsupport::Kamailio kamailio_;
    FarEnd far_;
};

TEST_F(NatTraversalTest, TurnAndStunSettingsReachTheCallsMedia) {
    plat::UserDefaults::standard().set("SipDefaultStunServers", plat::Value::array({relay_.address()}));
    // Empty texts take the installation's defaults; the password here is the relay's own.
    plat::UserDefaults::standard().set("SipDefaultTurnUser", testsupport::Coturn::kUser);
    setTurnSvr(0, relay_.address().c_str(), testsupport::Coturn::kRealm, "", testsupport::Coturn::kPassword, "", 17);
    ASSERT_TRUE(setUpAgent()) << kamailio_.log();
    // The STUN server of the settings answers the agent's NAT type detection.
    ASSERT_TRUE(testsupport::pumpUntil([] { return get_nat_type() != 8; }, 10));

    int iceCall = -1;
    const auto offered = call(&iceCall);
    EXPECT_NE(offered.remoteSdp.find("typ relay"), std::string::npos) << offered.remoteSdp;
    EXPECT_EQ(lumoro::stack::findHeader(offered.headers, "X-nat").rfind(std::to_string(get_nat_type()) + " ", 0), 0u);
    ASSERT_EQ(far_.endpoint.callAnswer(offered.callId, 200), 0);
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", "confirmed", std::to_string(iceCall)));
    EXPECT_GE(engine_call_audio_slot(iceCall), 1);
    EXPECT_EQ(hangcall(iceCall, 0), 1);

    // Audio through the server: a plain line, no relay.
    set_aud_support_p2p(0);
    int plainCall = -1;
    const auto plain = call(&plainCall);
    EXPECT_EQ(plain.remoteSdp.find("typ relay"), std::string::npos) << plain.remoteSdp;
    EXPECT_EQ(lumoro::stack::findHeader(plain.headers, "X-Audio-Path"), "svr");
    EXPECT_EQ(hangcall(plainCall, 0), 1);
    set_aud_support_p2p(1);
}

TEST_F(NatTraversalTest, BehindASymmetricNatAudioGoesThroughTheServer) {
    SymmetricNatStun stun;
    std::string error;
    ASSERT_TRUE(stun.start(error)) << error;
    plat::UserDefaults::standard().set("SipDefaultStunServers", plat::Value::array({stun.address()}));
    ASSERT_TRUE(setUpAgent()) << kamailio_.log();
    ASSERT_TRUE(testsupport::pumpUntil([] { return get_nat_type() == 6; }, 10));

    // The header variant drops the audio path header and turns peer-to-peer audio off for later calls too.
    const size_t before = far_.incoming.size();
    const int withHeader = makecallwithheader("bob", "alice", kamailio_.domain().c_str(), 0, "X-Lumoro-Info",
                                              "remote_monitor");
    ASSERT_GE(withHeader, 0);
    ASSERT_TRUE(far_.waitFor([&] { return far_.incoming.size() > before; }));
    lumoro::stack::IncomingCall first;
    {
        std::lock_guard lock(far_.mutex);
        first = far_.incoming.back();
    }
    EXPECT_EQ(lumoro::stack::findHeader(first.headers, "X-Audio-Path"), "");
    EXPECT_EQ(lumoro::stack::findHeader(first.headers, "X-nat"), "6 Symmetric");
    EXPECT_EQ(lumoro::stack::findHeader(first.headers, "X-Video-Path"), "p2p");
    EXPECT_EQ(hangcall(withHeader, 0), 1);

    int plainCall = -1;
    const auto plain = call(&plainCall);
    EXPECT_EQ(lumoro::stack::findHeader(plain.headers, "X-Audio-Path"), "svr");
    EXPECT_EQ(plain.remoteSdp.find("a=ice-ufrag"), std::string::npos) << plain.remoteSdp;
    EXPECT_EQ(hangcall(plainCall, 0), 1);
    set_aud_support_p2p(1);
}

TEST_F(NatTraversalTest, WithoutPeerToPeerSupportCallsUseNoIceStunOrTurn) {
    plat::UserDefaults::standard().set("SipDefaultStunServers", plat::Value::array({relay_.address()}));
    setTurnSvr(0, relay_.address().c_str(), testsupport::Coturn::kRealm, testsupport::Coturn::kUser, testsupport::Coturn::kPassword, "", 17);
    mainVideoSettings().p2p = 0;
    ASSERT_TRUE(setUpAgent()) << kamailio_.log();
    int callId = -1;
    const auto offered = call(&callId);
    EXPECT_EQ(offered.remoteSdp.find("a=ice-ufrag"), std::string::npos) << offered.remoteSdp;
    EXPECT_EQ(offered.remoteSdp.find("a=candidate"), std::string::npos) << offered.remoteSdp;
    EXPECT_EQ(lumoro::stack::findHeader(offered.headers, "X-nat"), "");
    EXPECT_EQ(hangcall(callId, 0), 1);
    EXPECT_EQ(get_nat_type(), 8);  // no detection ran
    mainVideoSettings().p2p = 1;
}

TEST_F(NatTraversalTest, UnreachableTurnServerLeavesCallsWorking) {
    // Nothing listens on the relay's port once it is gone.
    const std::string gone = "127.0.0.1:" + std::to_string(relay_.port() + 1);
    setTurnSvr(0, gone.c_str(), testsupport::Coturn::kRealm, testsupport::Coturn::kUser, testsupport::Coturn::kPassword, "", 6);
    ASSERT_TRUE(setUpAgent()) << kamailio_.log();
    int callId = -1;
    const auto offered = call(&callId);
    EXPECT_EQ(offered.remoteSdp.find("typ relay"), std::string::npos);
    EXPECT_NE(offered.remoteSdp.find("typ host"), std::string::npos) << offered.remoteSdp;
    ASSERT_EQ(far_.endpoint.callAnswer(offered.callId, 200), 0);
    EXPECT_TRUE(EngineRecorder::shared().waitFor("onCallState", "confirmed", std::to_string(callId)));
    EXPECT_EQ(hangcall(callId, 0), 1);
}

}  // namespace
