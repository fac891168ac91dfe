// Registration against a real kamailio over each transport.

#include <gtest/gtest.h>

#include "StackPeer.h"
#include "sipengine/stack/NatTypeStore.h"
#include "testsupport/Kamailio.h"

using namespace stacktest;

namespace {

class RegistrationTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        kamailio_ = new testsupport::Kamailio();
        if (!kamailio_->start()) FAIL() << kamailio_->error();
    }
    static void TearDownTestSuite() {
        delete kamailio_;
        kamailio_ = nullptr;
    }
    void SetUp() override { NatTypeStore::shared().reset(); }

    std::vector<TransportConfig> transports() const {
        std::vector<TransportConfig> list{transportOf(Transport::Udp), transportOf(Transport::Tcp)};
        TransportConfig tls = transportOf(Transport::Tls);
        tls.certFile = kamailio_->certificateFile().string();
        tls.caFile = kamailio_->caFile().string();
        list.push_back(tls);
        return list;
    }

    AccountConfig account(const std::string& user, const std::string& password, const std::string& transport) const {
        AccountConfig config = accountAt(*kamailio_, user, transport);
        config.password = password;
        return config;
    }

    static testsupport::Kamailio* kamailio_;
};

testsupport::Kamailio* RegistrationTest::kamailio_ = nullptr;

TEST_P(RegistrationTest, RegistersWithExpiryAndContact) {
    StackPeer peer;
    ASSERT_EQ(peer.start(transports()), kSuccess);
    int accountId = -1;
    ASSERT_EQ(peer.endpoint.accAdd(account("alice", "secret", GetParam()), &accountId), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); })) << kamailio_->log();
    const RegistrationInfo info = peer.registrations.front();
    EXPECT_EQ(info.accountId, accountId);
    EXPECT_EQ(info.statusCode, 200) << info.reason;
    EXPECT_EQ(info.expires, 600u);
    ASSERT_FALSE(info.contacts.empty());
    EXPECT_NE(info.contacts.front().find("alice@127.0.0.1"), std::string::npos) << info.contacts.front();
    EXPECT_TRUE(kamailio_->waitForLog("REQ REGISTER proto=" + GetParam() + " from=sip:alice@", 2));
}

TEST_P(RegistrationTest, WrongPasswordEndsInFailureNeverSuccess) {
    StackPeer peer;
    ASSERT_EQ(peer.start(transports()), kSuccess);
    int accountId = -1;
    ASSERT_EQ(peer.endpoint.accAdd(account("mallory", "wrong", GetParam()), &accountId), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); }));
    const int status = peer.registrations.front().statusCode;
    EXPECT_TRUE(status == 401 || status == 403) << status;
    // A little longer: nothing may turn the refusal into a success.
    peer.waitFor([] { return false; }, 0.3);
    std::lock_guard lock(peer.mutex);
    for (const auto& info : peer.registrations) EXPECT_NE(info.statusCode, 200);
}

TEST_P(RegistrationTest, UnregistrationIsReportedAndRefreshRegistersAgain) {
    StackPeer peer;
    ASSERT_EQ(peer.start(transports()), kSuccess);
    int accountId = -1;
    ASSERT_EQ(peer.endpoint.accAdd(account("carol", "secret", GetParam()), &accountId), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 1; }));
    ASSERT_EQ(peer.endpoint.accSetRegistration(accountId, false), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 2; }));
    EXPECT_FALSE(peer.registrations[1].renew);
    EXPECT_EQ(peer.registrations[1].statusCode, 200);
    EXPECT_EQ(peer.registrations[1].expires, 0u);
    // The binding is really gone: the proxy no longer finds us.
    const std::string self = "sip:carol@" + kamailio_->domain();
    ASSERT_EQ(peer.endpoint.sendPager(accountId, self, "text/plain", "anyone?"), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.messageStatuses.empty(); }));
    EXPECT_EQ(peer.messageStatuses.front().statusCode, 404);
    ASSERT_EQ(peer.endpoint.accSetRegistration(accountId, true), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return peer.registrations.size() == 3; }));
    EXPECT_TRUE(peer.registrations[2].renew);
    EXPECT_EQ(peer.registrations[2].statusCode, 200);
    EXPECT_EQ(peer.registrations[2].expires, 600u);
    EXPECT_EQ(peer.endpoint.accSetRegistration(accountId + 5, true), kInvalidArgument);
}

INSTANTIATE_TEST_SUITE_P(Transports, RegistrationTest, ::testing::Values("udp", "tcp", "tls"));

TEST(RegistrationTlsTest, ServerNotSignedByConfiguredCaIsRefused) {
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    testsupport::Kamailio other;  // only for a second, unrelated certificate
    ASSERT_TRUE(other.start()) << other.error();
    StackPeer peer;
    TransportConfig tls = transportOf(Transport::Tls);
    tls.certFile = kamailio.certificateFile().string();
    tls.caFile = other.caFile().string();
    ASSERT_EQ(peer.start({transportOf(Transport::Udp), tls}), kSuccess);
    AccountConfig config;
    config.idUri = "sip:alice@" + kamailio.domain();
    config.registrarUri = kamailio.registrar("tls");
    config.password = "secret";
    ASSERT_EQ(peer.endpoint.accAdd(config, nullptr), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); }, 10));
    EXPECT_NE(peer.registrations.front().statusCode, 200);
    EXPECT_EQ(kamailio.countInLog("REQ REGISTER"), 0u);
}

TEST(AccountTableTest, RefusedAccountLeavesStackAndOtherAccountsWorking) {
    StackPeer peer;
    ASSERT_EQ(peer.start(), kSuccess);
    AccountConfig good;
    good.idUri = "sip:alice@example.test";
    int first = -1;
    ASSERT_EQ(peer.endpoint.accAdd(good, &first), kSuccess);
    AccountConfig bad;
    bad.idUri = "not a uri";
    int second = -1;
    EXPECT_EQ(peer.endpoint.accAdd(bad, &second), kInvalidArgument);
    AccountConfig injected = good;
    injected.regHeaders = {{"X-Bad", "a\r\nContact: <sip:evil@10.0.0.1>"}};
    EXPECT_EQ(peer.endpoint.accAdd(injected, &second), kInvalidArgument);
    EXPECT_TRUE(peer.endpoint.running());
    EXPECT_TRUE(peer.endpoint.accIsValid(first));
    int third = -1;
    EXPECT_EQ(peer.endpoint.accAdd(good, &third), kSuccess);
    EXPECT_NE(third, first);
}

}  // namespace
