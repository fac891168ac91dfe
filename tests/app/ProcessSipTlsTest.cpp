// SIP over TLS in the built program: the organisation's provisioning offers
// kamailio's TLS proxy first and its UDP proxy after it. Kamailio's
// certificate is issued by a CA this test makes, and the client trusts that
// CA through the same CA file its HTTPS clients use. With a certificate for
// the proxy's address alice registers over TLS, her call's INVITE goes
// over it, and so does a call to her, nothing in clear; with one for
// another host, or from another CA, she is told why in an alert, and
// kamailio reads nothing from her on any transport.

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/ChatService.h"
#include "testsupport/TestCertificate.h"

namespace apptest {
namespace {

using testsupport::TestCertificate;
using testsupport::waitFor;

const TestCertificate& sipCa() { return TestCertificate::makeAnother("process-sip-ca"); }

testsupport::Kamailio::Options withCertificate(const TestCertificate& certificate) {
    testsupport::Kamailio::Options options;
    options.tlsCertificate = &certificate;
    return options;
}

// Alice's organisation with kamailio's TLS proxy first, and a chat service.
struct TlsOrganisation {
    explicit TlsOrganisation(const TestCertificate& kamailioCertificate)
        : kamailio(withCertificate(kamailioCertificate)) {}
    bool start() {
        if (!kamailio.start()) return false;
        auto registrar = testsupport::OrganisationRegistrar::of(kamailio);
        registrar.transport = "TLS";
        registrar.port = kamailio.tlsPort();
        registrar.alsoOffered = {{"127.0.0.1", kamailio.udpPort(), "UDP"}};
        organisation.emplace(service, std::vector<testsupport::OrganisationUser>{{"alice", "alice-pw", "7881000001"}},
                             registrar);
        organisation->setInstantMessagingHost(chat.hostAndPort());
        return true;
    }
    std::string tlsProxy() const { return "127.0.0.1:" + std::to_string(kamailio.tlsPort()); }

    testsupport::Kamailio kamailio;
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    testsupport::ChatService chat;
    std::optional<testsupport::OrganisationService> organisation;
};

class SipTlsTest : public ProcessTest {
protected:
    // The HOME pointed at the organisation, its CA file holding the test
    // services' CA and the SIP test CA.
    void useTlsOrganisation(const TlsOrganisation& org) {
        useOrganisationTrusting(home, *org.organisation, org.service, sipCa().certificatePem());
    }

    Home home;
};

TEST_F(SipTlsTest, RegistersAndCallsOverTlsWithATrustedCertificateForTheProxy) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    TlsOrganisation org(sipCa().issue("process-sip-proxy", "IP:127.0.0.1"));
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    useTlsOrganisation(org);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
    ASSERT_TRUE(waitFor([&] { return !org.kamailio.bindings("7881000001").empty(); }, 30))
        << org.kamailio.log() << app.log();
    EXPECT_GE(org.kamailio.countInLog("REQ REGISTER proto=tls from=sip:7881000001@"), 1u) << org.kamailio.log();
    ASSERT_TRUE(waitFor([&] { return org.chat.openSockets("7881000001") > 0; }, 30)) << app.log();

    // Alice calls bob from his conversation; bob has no binding, so
    // kamailio refuses the INVITE it read over TLS.
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(org.chat, app, window));
    const size_t menus = testsupport::occurrences(app.log(), "the conversation's action menu is open");
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, window[2] - kActionButtonFromTopRight.first, kActionButtonFromTopRight.second);
        return waitFor([&] {
            return testsupport::occurrences(app.log(), "the conversation's action menu is open") > menus;
        }, 2);
    }, 20)) << app.log();
    xdotool("key Down Return");  // "Voice Call"
    EXPECT_TRUE(org.kamailio.waitForLog("REQ INVITE proto=tls from=sip:7881000001@", 10))
        << org.kamailio.log() << app.log();
    ASSERT_TRUE(dismissAlert("Call failed")) << app.log();

    // Bob calls her from his phone on UDP: kamailio hands the INVITE on
    // over her own TLS connection, and her prompt rings.
    if (testsupport::Baresip::available()) {
        testsupport::Baresip bob({.user = "7881000002", .registrar = org.kamailio.registrar("udp"),
                                  .domain = org.kamailio.domain(), .password = org.kamailio.password(),
                                  .autoAnswer = false});
        ASSERT_TRUE(bob.start()) << bob.error();
        ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + org.kamailio.domain()));
        EXPECT_TRUE(waitFor([&] { return shownWindowOfSize(250, 150).has_value(); }, 30)) << app.log() << bob.log();
        shoot("process-sip-tls-incoming-call.png");
        (void)bob.command("hangup");
        EXPECT_TRUE(waitFor([&] { return !shownWindowOfSize(250, 150); }, 20)) << app.log();
    }

    // Nothing of alice's went in clear: every request she sent came over TLS.
    EXPECT_EQ(org.kamailio.countInLog("proto=udp from=sip:7881000001@"), 0u) << org.kamailio.log();
    EXPECT_EQ(org.kamailio.countInLog("proto=tcp from=sip:7881000001@"), 0u) << org.kamailio.log();
    EXPECT_EQ(app.log().find("The TLS proxy"), std::string::npos) << app.log();
    // After a prompt that rang and was given up, Ctrl+Q does not always
    // reach the program (the keyboard's way back is another mend's): it is
    // ended as the system ends it, and must still exit with 0.
    EXPECT_EQ(app.stop(), 0) << app.log();
}

struct RefusedCase {
    const char* name;
    std::function<const TestCertificate&()> certificate;
    const char* why;  // what the alert and the log say
};

class SipTlsRefusedTest : public SipTlsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SipTlsRefusedTest, DoesNotRegisterSaysWhyAndSendsNothingInClear) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    TlsOrganisation org(GetParam().certificate());
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    useTlsOrganisation(org);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));

    const std::string title = "Phone server not trusted";
    ASSERT_TRUE(waitFor([&] { return !shownWindowIds(x, "--name '^" + title + "$'").empty(); }, 20)) << app.log();
    shoot(std::string("process-sip-tls-refused-") + GetParam().name + ".png");
    EXPECT_TRUE(app.waitForLog("The TLS proxy " + org.tlsProxy() + " is not used: ", 5)) << app.log();
    EXPECT_NE(app.log().find(GetParam().why), std::string::npos) << app.log();
    ASSERT_TRUE(dismissAlert(title)) << app.log();

    // Neither the TLS proxy nor the UDP one on offer heard anything.
    EXPECT_EQ(org.kamailio.countInLog("from=sip:7881000001@"), 0u) << org.kamailio.log();
    EXPECT_TRUE(org.kamailio.bindings("7881000001").empty());
    EXPECT_EQ(app.log().find("setUpWithSipInfo: trying UDP"), std::string::npos) << app.log();
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, SipTlsRefusedTest,
    ::testing::Values(
        RefusedCase{"IssuedForAnotherHost",
                    [] () -> const TestCertificate& { return sipCa().issue("process-sip-other-host", "DNS:other.example"); },
                    "is not issued for 127.0.0.1"},
        RefusedCase{"IssuedByAnotherCa",
                    [] () -> const TestCertificate& {
                        return TestCertificate::makeAnother("process-sip-other-ca").issue("process-sip-other-ca-proxy",
                                                                                          "IP:127.0.0.1");
                    },
                    "unable to get local issuer certificate"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
