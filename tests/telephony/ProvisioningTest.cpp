// Provisioning against kamailio: the transport fallback, the failed set-up,
// the keep-alive check on an injected clock, restart and tear-down.

#include "TelephonyFixture.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "telephony/TelephonyNames.h"
#include "testsupport/BundleTexts.h"
#include "testsupport/FreePorts.h"
#include "telephony/TelephonyNames.h"

using namespace teltest;

testsupport::Kamailio* TelephonySipTest::kamailio_ = nullptr;
enginetest::FarEnd* TelephonySipTest::far_ = nullptr;
std::string TelephonySipTest::setupError_;

using ProvisioningTest = TelephonySipTest;

TEST_F(ProvisioningTest, UnreachableProxyFallsBackToUdpAfterOneAttempt) {
    for (const std::string transport : {"TLS", "TCP"}) {
        plat::log::Capture log;
        const size_t registers = kamailio_->countInLog("REQ REGISTER proto=udp from=sip:alice@");
        center->setUpWithSipInfo(sipInfo({proxy(transport, testsupport::freeTcpPort()), proxy("UDP", kamailio_->udpPort())}), {});
        EXPECT_TRUE(center->mUacSetup()) << transport;
        EXPECT_EQ(log.count("setUpWithSipInfo: trying " + transport), 1u) << transport;
        EXPECT_EQ(log.count("setUpWithSipInfo: trying UDP"), 1u) << transport;
        EXPECT_EQ(center->sipRealm(), kamailio_->domain());
        EXPECT_TRUE(kamailio_->waitForLog("REQ REGISTER proto=udp from=sip:alice@", 5, registers + 1)) << transport;
        ASSERT_TRUE(center->tearDownSip());
    }
}

// In clear in place of a listed TLS proxy is told (SIPENCRYPTIONCHANGED,
// sipRunsUnencrypted) for as long as it lasts, once, and each
// re-registration in force after the first starts the agent again with the
// TLS proxy first; a fallback from TCP, with no TLS proxy listed, is not
// "in place of" one.
TEST_F(ProvisioningTest, AFallbackInClearInPlaceOfTheTlsProxyIsToldAndEachReRegistrationTriesItAgain) {
    plat::log::Capture log;
    PostCounter changes(lumoro::NotificationCenter::defaultCenter(), lumoro::SIPENCRYPTIONCHANGED);
    center->setUpWithSipInfo(sipInfo({proxy("TLS", testsupport::freeTcpPort()), proxy("UDP", kamailio_->udpPort())}), {});
    ASSERT_TRUE(center->mUacSetup());
    EXPECT_TRUE(center->sipRunsUnencrypted());
    ASSERT_EQ(changes.count(), 1u);
    EXPECT_EQ(*changes.events().back().userInfo->get<plat::Value>("unencrypted"), 1);

    // The set-up's own registration over UDP, then a re-registration.
    ASSERT_TRUE(uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10)) << log.joined();
    EXPECT_EQ(log.count("setUpWithSipInfo: trying TLS"), 1u);
    const char* inForce[8] = {"200", "0", "", "1", "", "", "", ""};
    center->handleEngineEvent("onRegisterStatus", inForce);
    ASSERT_TRUE(uitest::pumpUntil([&] { return log.count("setUpWithSipInfo: trying TLS") >= 2; }, 10)) << log.joined();
    EXPECT_TRUE(log.contains("re-registering tries the TLS proxy again")) << log.joined();
    // Still unreachable: in clear again, and nothing new was told in between.
    EXPECT_TRUE(center->mUacSetup());
    EXPECT_TRUE(center->sipRunsUnencrypted());
    EXPECT_EQ(changes.count(), 1u);

    ASSERT_TRUE(center->tearDownSip());
    EXPECT_FALSE(center->sipRunsUnencrypted());
    ASSERT_EQ(changes.count(), 2u);
    EXPECT_EQ(*changes.events().back().userInfo->get<plat::Value>("unencrypted"), 0);

    center->setUpWithSipInfo(sipInfo({proxy("TCP", testsupport::freeTcpPort()), proxy("UDP", kamailio_->udpPort())}), {});
    ASSERT_TRUE(center->mUacSetup());
    EXPECT_FALSE(center->sipRunsUnencrypted());
    EXPECT_EQ(changes.count(), 2u);
    ASSERT_TRUE(center->tearDownSip());
}

// Kamailio's TLS certificate is its own, self-signed: not trusted by the
// configured CA file (the HTTP clients'), it is refused, and the UDP proxy
// on offer is not used in its place. The user is told once, though every
// re-provisioning meets the same refusal.
TEST_F(ProvisioningTest, TlsProxyWithARefusedCertificateIsNotReplacedByOneInClear) {
    lumoro::LocalizedStringTable::install(std::make_shared<testsupport::BundleTexts>());
    plat::log::Capture log;
    const size_t requests = kamailio_->countInLog("REQ REGISTER proto=udp from=sip:alice@");
    const plat::Value offered = sipInfo({proxy("TLS", kamailio_->tlsPort()), proxy("UDP", kamailio_->udpPort())});
    center->setUpWithSipInfo(offered, {});
    EXPECT_FALSE(center->mUacSetup());
    EXPECT_EQ(log.count("setUpWithSipInfo: trying UDP"), 0u) << log.joined();
    const std::string proxyText = "127.0.0.1:" + std::to_string(kamailio_->tlsPort());
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screens->alerts.empty(); }, 5)) << log.joined();
    EXPECT_EQ(screens->alerts.front().rfind("Phone server not trusted: ", 0), 0u) << screens->alerts.front();
    EXPECT_NE(screens->alerts.front().find(proxyText), std::string::npos) << screens->alerts.front();
    EXPECT_NE(screens->alerts.front().find("self-signed certificate"), std::string::npos) << screens->alerts.front();
    EXPECT_TRUE(log.contains("The TLS proxy " + proxyText + " is not used: self-signed certificate")) << log.joined();

    center->setUpWithSipInfo(offered, {});
    EXPECT_FALSE(center->mUacSetup());
    uitest::pumpFor(0.2);
    EXPECT_EQ(screens->alerts.size(), 1u);
    EXPECT_EQ(log.count("setUpWithSipInfo: trying UDP"), 0u) << log.joined();
    EXPECT_EQ(kamailio_->countInLog("REQ REGISTER proto=udp from=sip:alice@"), requests);
    lumoro::LocalizedStringTable::install(nullptr);
}

// A CA file that cannot be read leaves the agent without TLS: that is no
// reason to go in clear either.
TEST_F(ProvisioningTest, TlsProxyTheAgentCannotSetUpForIsNotReplacedByOneInClear) {
    lumoro::LocalizedStringTable::install(std::make_shared<testsupport::BundleTexts>());
    plat::log::Capture log;
    plat::UserDefaults::standard().set(lumoro::settings::kCaFile, (*folder / "missing.pem").string());
    center->setUpWithSipInfo(sipInfo({proxy("TLS", kamailio_->tlsPort()), proxy("UDP", kamailio_->udpPort())}), {});
    EXPECT_FALSE(center->mUacSetup());
    EXPECT_EQ(log.count("setUpWithSipInfo: trying UDP"), 0u) << log.joined();
    ASSERT_EQ(screens->alerts.size(), 1u);
    EXPECT_NE(screens->alerts.front().find("the secure connection could not be opened on this computer"),
              std::string::npos) << screens->alerts.front();
    lumoro::LocalizedStringTable::install(nullptr);
}

TEST_F(ProvisioningTest, TlsProxyWhoseCertificateChainsToTheConfiguredCaIsUsed) {
    plat::UserDefaults::standard().set(lumoro::settings::kCaFile, kamailio_->caFile().string());
    center->setUpWithSipInfo(sipInfo({proxy("TLS", kamailio_->tlsPort()), proxy("UDP", kamailio_->udpPort())}), {});
    EXPECT_TRUE(center->mUacSetup());
    EXPECT_TRUE(uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10));
    EXPECT_TRUE(kamailio_->waitForLog("REQ REGISTER proto=tls from=sip:alice@", 5)) << kamailio_->log();
    EXPECT_TRUE(screens->alerts.empty());
}

TEST_F(ProvisioningTest, FailingUdpOnlyListMakesOneAttemptAndLeavesNothingSetUp) {
    // The transport cannot be opened on an address this machine does not have.
    lumoro::set_sip_bind_address("192.0.2.1");
    plat::log::Capture log;
    center->setUpWithSipInfo(sipInfo({proxy("UDP", kamailio_->udpPort())}), {});
    lumoro::set_sip_bind_address("127.0.0.1");
    EXPECT_FALSE(center->mUacSetup());
    EXPECT_EQ(log.count("setUpWithSipInfo: trying"), 1u) << log.joined();
    EXPECT_TRUE(center->sipRealm().empty());
    // With no agent the keep-alive check asks for the provisioning again.
    EXPECT_EQ(center->checkRegisterAndKeepAlive(), 0);
    EXPECT_EQ(provisioning->tokens, std::vector<std::string>{"token-1"});
    // Sending is refused while nothing is set up.
    EXPECT_FALSE(center->sendMsgToPhone("bob", "", "", R"({"message":{"msg_type":"0"}})", 0));
    EXPECT_EQ(store->getMessageCount(), 0);
}

TEST_F(ProvisioningTest, KeepAliveAnswersByTheAgeOfTheLastRegistration) {
    int32_t& now = useClock(50000);
    center->setUpWithSipInfo(sipInfo({proxy("UDP", kamailio_->udpPort())}), {});
    ASSERT_TRUE(center->mUacSetup());
    ASSERT_TRUE(uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10));
    EXPECT_EQ(center->mLastRegisterSucess(), 50000);
    now += 900;
    EXPECT_EQ(center->checkRegisterAndKeepAlive(), 1);
    now += 1;
    EXPECT_EQ(center->checkRegisterAndKeepAlive(), 0);
    EXPECT_TRUE(provisioning->tokens.empty()) << "a stale registration fetches nothing";
}

// A keep-alive between the login's provisioning and its set-up of the agent
// once fetched the provisioning again: the agent was set up twice, and the
// second set-up's tear-down unregistered the first while calls came in.
TEST_F(ProvisioningTest, KeepAliveFetchesNothingWhileTheLoginsSetUpIsAwaited) {
    int32_t& now = useClock(50000);
    center->awaitSetUp();
    EXPECT_EQ(center->checkRegisterAndKeepAlive(), 0);
    EXPECT_TRUE(provisioning->tokens.empty()) << "fetched while the login was about to set up the agent";
    // A login that never came to its set-up holds the checks off for a minute only.
    now += 61;
    EXPECT_EQ(center->checkRegisterAndKeepAlive(), 0);
    EXPECT_EQ(provisioning->tokens.size(), 1u);
    // The set-up itself ends the wait.
    provisioning->tokens.clear();
    center->awaitSetUp();
    center->setUpWithSipInfo(sipInfo({proxy("UDP", kamailio_->udpPort())}), {});
    ASSERT_TRUE(center->mUacSetup());
    ASSERT_TRUE(center->tearDownSip());
    EXPECT_EQ(center->checkRegisterAndKeepAlive(), 0);
    EXPECT_EQ(provisioning->tokens.size(), 1u);
}

TEST_F(ProvisioningTest, RestartAndTearDownFollowTheAgent) {
    center->restartUac();
    EXPECT_FALSE(lumoro::is_uac_setup()) << "a restart without an agent sets nothing up";
    ASSERT_TRUE(setUpOnUdp());
    // STUN and TURN values handed over before a set-up do not stop it.
    center->setUpWithUserInfo(plat::Value{{"stun_server_count", "5"},
                                          {"stun_server_address", "a,b,c,d,e"},
                                          {"turn_svrs_conn_type", "tcp"}},
                              {});
    center->setUpWithUserInfo(std::nullopt, {});
    EXPECT_EQ(center->mUserInfoJson().value("stun_server_count", ""), "5");
    center->restartUac();
    EXPECT_TRUE(center->mUacSetup());
    EXPECT_TRUE(center->tearDownSip());
    EXPECT_FALSE(center->mUacSetup());
    EXPECT_FALSE(lumoro::is_uac_setup());
}

TEST_F(ProvisioningTest, TearDownEndsALiveCallFirstAndTheNextLoginRegistersAnew) {
    ASSERT_TRUE(setUpOnUdp());
    const int callId = center->call("bob", false, false, false);
    ASSERT_GE(callId, 0);
    auto incoming = farIncoming();
    ASSERT_TRUE(incoming);
    far_->endpoint.callAnswer(incoming->callId, 200);
    ASSERT_TRUE(uitest::pumpUntil([&] { return center->mInCall(); }, 10));

    // A new login while the call is live: the call ends and the new account registers.
    plat::Value other = sipInfo({proxy("UDP", kamailio_->udpPort())});
    other["phone"] = "carol";
    other["sip_authid"] = "carol";
    center->setUpWithSipInfo(other, {});
    EXPECT_TRUE(center->mUacSetup());
    EXPECT_TRUE(farReaches(incoming->callId, lumoro::stack::InviteState::Disconnected));
    EXPECT_TRUE(kamailio_->waitForLog("REQ REGISTER proto=udp from=sip:carol@", 5)) << kamailio_->log();
}

// The primary account's registration as the screens hear of it: under way at
// each set-up, registered once the registrar holds the binding, unregistered
// at the tear-down; the old agent's unregistration answer (a 200 that binds
// nothing) is no news of a registration. A refused TLS proxy registers nothing.
TEST_F(ProvisioningTest, TheRegistrationStateIsPostedAsItChanges) {
    PostCounter posted(lumoro::NotificationCenter::defaultCenter(), lumoro::SIPREGISTRATIONSTATE);
    auto states = [&] {
        std::vector<std::string> seen;
        for (const auto& event : posted.events()) {
            const plat::Value* state = event.userInfo ? event.userInfo->get<plat::Value>("state") : nullptr;
            seen.push_back(state && state->is_string() ? state->get<std::string>() : "?");
        }
        return seen;
    };
    auto reaches = [&](size_t count) { return uitest::pumpUntil([&] { return posted.count() >= count; }, 10); };
    const std::vector<std::string> setUp{"registering", "registered"};
    center->setUpWithSipInfo(sipInfo({proxy("UDP", kamailio_->udpPort())}), {});
    ASSERT_TRUE(reaches(2)) << testing::PrintToString(states());
    EXPECT_EQ(states(), setUp);

    ASSERT_TRUE(center->tearDownSip());
    ASSERT_TRUE(uitest::pumpUntil([&] { return kamailio_->bindings("alice").empty(); }, 10)) << "not unregistered";
    center->setUpWithSipInfo(sipInfo({proxy("UDP", kamailio_->udpPort())}), {});
    ASSERT_TRUE(reaches(5)) << testing::PrintToString(states());
    EXPECT_EQ(states(), (std::vector<std::string>{"registering", "registered", "unregistered", "registering",
                                                  "registered"}));
    ASSERT_TRUE(center->tearDownSip());

    const size_t before = posted.count();
    center->setUpWithSipInfo(sipInfo({proxy("TLS", kamailio_->tlsPort()), proxy("UDP", kamailio_->udpPort())}), {});
    EXPECT_FALSE(center->mUacSetup());
    ASSERT_TRUE(reaches(before + 2));
    const std::vector<std::string> all = states();
    EXPECT_EQ(all.at(before), "registering");
    for (size_t i = before + 1; i < all.size(); ++i) EXPECT_EQ(all[i], "unregistered") << i;
}
