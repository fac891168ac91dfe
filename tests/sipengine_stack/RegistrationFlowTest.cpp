// The connection a registration over TCP or TLS runs on, against kamailio
// through a relay of ours: a server on the TLS port that answers without
// acceptable TLS is told apart from one that cannot be reached at all;
// a connection the relay drops is made again and registered at once, a
// call then reaches the client over it, also when the connection silently
// stops carrying anything; while the relay is down the
// attempts back off (1, 2, 4 ... s) and the first after its return registers.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "StackPeer.h"
#include "testsupport/BadTlsServer.h"
#include "testsupport/FreePorts.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestCertificate.h"

using namespace stacktest;
using testsupport::TestCertificate;

namespace {

const TestCertificate& flowCa() { return TestCertificate::makeAnother("sip-flow-ca"); }

testsupport::Kamailio::Options withTrustedCertificate() {
    testsupport::Kamailio::Options options;
    options.tlsCertificate = &flowCa().issue("sip-flow-server", "IP:127.0.0.1");
    return options;
}

// Alice's account at kamailio's domain, her registrar and proxy at `port` on `transport`.
AccountConfig accountThrough(const testsupport::Kamailio& kamailio, uint16_t port, const std::string& transport) {
    AccountConfig account = accountAt(kamailio, "alice", transport);
    account.registrarUri = "sip:127.0.0.1:" + std::to_string(port) + ";transport=" + transport;
    account.proxyUri = account.registrarUri + ";lr";
    return account;
}

TransportConfig trustingTls() {
    TransportConfig tls = transportOf(Transport::Tls);
    tls.caFile = flowCa().pemFile.string();
    return tls;
}

struct ServerCase {
    const char* name;
    // The port of a server started for the case (or none listening); 0 when it could not start.
    std::function<uint16_t(std::optional<testsupport::BadTlsServer>&)> serve;
    const char* refusal;  // a part of why it was refused; empty: it cannot be reached, nothing refused
};

class TlsServerAnswerTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(TlsServerAnswerTest, AServerThatTookTheConnectionIsRefusedOneThatDidNotIsUnreachable) {
    testsupport::Kamailio kamailio(withTrustedCertificate());
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    std::optional<testsupport::BadTlsServer> server;
    const uint16_t port = GetParam().serve(server);
    ASSERT_NE(port, 0);

    StackPeer alice;
    ASSERT_EQ(alice.start({trustingTls()}), kSuccess);
    ASSERT_EQ(alice.endpoint.accAdd(accountThrough(kamailio, port, "tls"), nullptr), kSuccess);
    ASSERT_TRUE(alice.waitFor([&] { return !alice.registrations.empty(); }, 10));
    const RegistrationInfo info = alice.registrations.front();
    EXPECT_EQ(info.statusCode, 503) << info.reason;
    if (*GetParam().refusal) {
        EXPECT_NE(info.tlsRefusal.find(GetParam().refusal), std::string::npos) << info.tlsRefusal;
        EXPECT_GE(server->accepted(), 1u);
    } else {
        EXPECT_TRUE(info.tlsRefusal.empty()) << info.tlsRefusal;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, TlsServerAnswerTest,
    ::testing::Values(
        ServerCase{"Tls10Only",
                   [](std::optional<testsupport::BadTlsServer>& server) -> uint16_t {
                       server.emplace(testsupport::BadTlsServer::Answer::Tls10Only);
                       return server->start() ? server->port() : 0;
                   },
                   "protocol version"},
        ServerCase{"PlainHttp",
                   [](std::optional<testsupport::BadTlsServer>& server) -> uint16_t {
                       server.emplace(testsupport::BadTlsServer::Answer::PlainHttp);
                       return server->start() ? server->port() : 0;
                   },
                   "the server's answer is not acceptable TLS"},
        ServerCase{"NothingListening",
                   [](std::optional<testsupport::BadTlsServer>&) { return testsupport::freeTcpPort(); }, ""}),
    [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

// Alice registered at kamailio through the relay, on TCP or TLS.
class RegistrationFlowTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kamailio.start()) << kamailio.error();
        const std::string transport = GetParam();
        ASSERT_TRUE(relay.start(transport == "tls" ? kamailio.tlsPort() : kamailio.tcpPort()));
        ASSERT_EQ(alice.start({transportOf(Transport::Tcp), trustingTls()}), kSuccess);
        ASSERT_EQ(alice.endpoint.accAdd(accountThrough(kamailio, relay.port(), transport), nullptr), kSuccess);
        ASSERT_TRUE(alice.waitFor([&] { return registered() == 1; }, 10)) << kamailio.log();
        ASSERT_EQ(relay.accepted(), 1u);
    }
    size_t registered() const {
        return size_t(std::count_if(alice.registrations.begin(), alice.registrations.end(),
                                    [](const RegistrationInfo& info) { return info.statusCode == 200; }));
    }
    size_t failed() const {
        return size_t(std::count_if(alice.registrations.begin(), alice.registrations.end(),
                                    [](const RegistrationInfo& info) { return info.statusCode == 503; }));
    }
    // Bob's call reaches her: kamailio found her binding and the connection to her.
    void bobsCallReachesHer() {
        StackPeer bob;
        ASSERT_NO_FATAL_FAILURE(bob.registerAt(kamailio, "bob"));
        int callId = -1;
        ASSERT_EQ(bob.endpoint.callMake(0, "sip:alice@" + kamailio.domain(), {}, &callId), kSuccess);
        EXPECT_TRUE(alice.waitFor([&] { return !alice.incoming.empty(); }, 10)) << kamailio.log();
    }

    testsupport::Kamailio kamailio{withTrustedCertificate()};
    testsupport::TcpRelay relay;
    StackPeer alice;
};

// The registrar answers the keep-alives (kamailio's CRLF answer): the flow
// outlives the first keep-alive and its 10 s wait for the answer.
TEST_P(RegistrationFlowTest, AnAnsweredKeepAliveKeepsTheConnection) {
    const auto registeredAt = std::chrono::steady_clock::now();
    EXPECT_FALSE(alice.waitFor([&] { return registered() > 1 || failed() > 0; }, 31)) << kamailio.log();
    EXPECT_GE(std::chrono::steady_clock::now() - registeredAt, std::chrono::seconds(30));
    EXPECT_EQ(relay.accepted(), 1u);
    EXPECT_EQ(relay.open(), 1u);
}

TEST_P(RegistrationFlowTest, ADroppedConnectionIsMadeAgainAndRegisteredAtOnce) {
    relay.dropConnections();
    ASSERT_TRUE(alice.waitFor([&] { return registered() == 2; }, 10)) << kamailio.log();
    EXPECT_EQ(relay.accepted(), 2u);
    EXPECT_TRUE(alice.waitFor([&] { return failed() == 0; }, 0));
    // Twice: the new connection is kept as the first was.
    relay.dropConnections();
    ASSERT_TRUE(alice.waitFor([&] { return registered() == 3; }, 10)) << kamailio.log();
    ASSERT_NO_FATAL_FAILURE(bobsCallReachesHer());
}

TEST_P(RegistrationFlowTest, AConnectionThatStopsCarryingIsNoticedByItsKeepAliveAndReplaced) {
    relay.freezeConnections();
    const auto frozen = std::chrono::steady_clock::now();
    // A keep-alive within 20 s goes unanswered; 10 s later libre closes the connection.
    ASSERT_TRUE(alice.waitFor([&] { return registered() == 2; }, 60)) << kamailio.log();
    EXPECT_LE(std::chrono::steady_clock::now() - frozen, std::chrono::seconds(31));
    EXPECT_EQ(relay.accepted(), 2u);
    ASSERT_NO_FATAL_FAILURE(bobsCallReachesHer());
}

TEST_P(RegistrationFlowTest, WhileTheServerIsGoneAttemptsBackOffAndTheFirstAfterItsReturnRegisters) {
    relay.goDown();
    // At once, then 1 s and 2 s later: three refused attempts.
    ASSERT_TRUE(alice.waitFor([&] { return failed() >= 3; }, 10)) << kamailio.log();
    const auto third = std::chrono::steady_clock::now();
    ASSERT_TRUE(relay.comeBack());
    // The next attempt waits 4 s after the third.
    ASSERT_TRUE(alice.waitFor([&] { return registered() == 2; }, 10)) << kamailio.log();
    EXPECT_GE(std::chrono::steady_clock::now() - third, std::chrono::milliseconds(3500));
    EXPECT_EQ(relay.accepted(), 2u);
    ASSERT_NO_FATAL_FAILURE(bobsCallReachesHer());
}

INSTANTIATE_TEST_SUITE_P(Transports, RegistrationFlowTest, ::testing::Values("tcp", "tls"));

}  // namespace
