// The TLS transport as a client: no certificate of its own, and the
// registrar's certificate checked against the trusted CAs and the host the
// account names, against a real kamailio listening on TLS with a
// certificate a test CA issued. A refused certificate ends the handshake:
// kamailio reads no request at all, and the registration reports why.

#include <gtest/gtest.h>

#include <functional>

#include "StackPeer.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestCertificate.h"

using namespace stacktest;
using testsupport::TestCertificate;

namespace {

const TestCertificate& testCa() { return TestCertificate::makeAnother("sip-test-ca"); }

struct TlsCase {
    const char* name;
    std::function<const TestCertificate&()> serverCertificate;
    bool trustTestCa;       // the CA file is the test CA's; else the system's store is used
    int status;             // what the registration reports
    const char* refusal;    // a part of why the certificate was refused; empty when accepted
};

class TlsVerificationTest : public ::testing::TestWithParam<TlsCase> {};

TEST_P(TlsVerificationTest, RegistersOnlyWithATrustedCertificateForTheRegistrarsHost) {
    const TlsCase& c = GetParam();
    testsupport::Kamailio::Options options;
    options.tlsCertificate = &c.serverCertificate();
    testsupport::Kamailio kamailio(options);
    ASSERT_TRUE(kamailio.start()) << kamailio.error();

    StackPeer peer;
    TransportConfig tls = transportOf(Transport::Tls);  // no certificate of its own
    if (c.trustTestCa) tls.caFile = testCa().pemFile.string();
    ASSERT_EQ(peer.start({tls}), kSuccess);
    ASSERT_EQ(peer.endpoint.accAdd(accountAt(kamailio, "alice", "tls"), nullptr), kSuccess);
    ASSERT_TRUE(peer.waitFor([&] { return !peer.registrations.empty(); }, 10)) << kamailio.log();

    const RegistrationInfo info = peer.registrations.front();
    EXPECT_EQ(info.statusCode, c.status) << info.reason;
    if (*c.refusal) {
        EXPECT_NE(info.tlsRefusal.find(c.refusal), std::string::npos) << info.tlsRefusal;
        EXPECT_NE(info.reason.find(c.refusal), std::string::npos) << info.reason;
        // The handshake ended before the first request: kamailio read none of alice's.
        EXPECT_EQ(kamailio.countInLog("from=sip:alice@"), 0u) << kamailio.log();
    } else {
        EXPECT_TRUE(info.tlsRefusal.empty()) << info.tlsRefusal;
        EXPECT_TRUE(kamailio.waitForLog("REQ REGISTER proto=tls from=sip:alice@", 2)) << kamailio.log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, TlsVerificationTest,
    ::testing::Values(
        TlsCase{"IssuedForTheRegistrarsAddress",
                [] () -> const TestCertificate& { return testCa().issue("sip-good", "IP:127.0.0.1"); }, true, 200, ""},
        TlsCase{"IssuedForAnotherHost",
                [] () -> const TestCertificate& { return testCa().issue("sip-other-host", "DNS:other.example"); }, true,
                503, "is not issued for 127.0.0.1"},
        TlsCase{"IssuedByAnotherCa",
                [] () -> const TestCertificate& {
                    return TestCertificate::makeAnother("sip-other-ca").issue("sip-other-ca-server", "IP:127.0.0.1");
                },
                true, 503, "unable to get local issuer certificate"},
        TlsCase{"TestCaUnknownToTheSystemStore",
                [] () -> const TestCertificate& { return testCa().issue("sip-good", "IP:127.0.0.1"); }, false, 503,
                "unable to get local issuer certificate"}),
    [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

// Without a certificate of its own the client cannot take TLS connections:
// a call for it reaches it over the connection it registered on.
TEST(TlsClientTest, CallsForAClientWithoutCertificateArriveOverItsOwnConnection) {
    testsupport::Kamailio::Options options;
    options.tlsCertificate = &testCa().issue("sip-good", "IP:127.0.0.1");
    testsupport::Kamailio kamailio(options);
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    StackPeer alice;
    TransportConfig tls = transportOf(Transport::Tls);
    tls.caFile = testCa().pemFile.string();
    ASSERT_EQ(alice.start({tls}), kSuccess);
    ASSERT_EQ(alice.endpoint.accAdd(accountAt(kamailio, "alice", "tls"), nullptr), kSuccess);
    ASSERT_TRUE(alice.waitFor([&] { return !alice.registrations.empty(); }, 10));
    ASSERT_EQ(alice.registrations.front().statusCode, 200) << alice.registrations.front().reason;

    StackPeer bob;
    ASSERT_NO_FATAL_FAILURE(bob.registerAt(kamailio, "bob"));
    int callId = -1;
    ASSERT_EQ(bob.endpoint.callMake(0, "sip:alice@" + kamailio.domain(), {}, &callId), kSuccess);
    EXPECT_TRUE(alice.waitFor([&] { return !alice.incoming.empty(); }, 10)) << kamailio.log();
}

}  // namespace
