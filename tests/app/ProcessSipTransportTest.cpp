// SIP transport in the built program when the organisation's TLS proxy is
// not what it should be, or goes away. The provisioning lists a TLS proxy
// first and kamailio's UDP proxy after it.
// - A server on the TLS port that answers with TLS 1.0 only, or with a
//   plain-text HTTP 400, is refused: the "Phone server not trusted" window,
//   and the UDP proxy hears nothing of alice's.
// - A TLS port that refuses connections cannot be reached: she registers
//   over UDP, and "Not encrypted" shows beside the agent status and on the
//   account tab for as long as that lasts; once the TLS proxy is back, a re-registration moves her
//   to it and the mark goes.
// - Registered over TLS through a relay: when the relay drops her
//   connection she registers again over a new one at once, and a text and a
//   call to her arrive; when the relay stays down for 90 s her attempts back
//   off, and she is registered again soon after it returns.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "SipMessageRequests.h"
#include "store/lumMessage.h"
#include "testsupport/BadTlsServer.h"
#include "testsupport/Baresip.h"
#include "testsupport/RawSipPeer.h"
#include "testsupport/TcpRelay.h"
#include "testsupport/TestCertificate.h"

namespace apptest {
namespace {

using testsupport::TestCertificate;
using testsupport::waitFor;

constexpr char kAliceNumber[] = "7881000001";

const TestCertificate& transportCa() { return TestCertificate::makeAnother("process-sip-transport-ca"); }

testsupport::Kamailio::Options kamailioOptions(uint32_t maxExpires) {
    testsupport::Kamailio::Options options;
    options.tlsCertificate = &transportCa().issue("process-sip-transport-proxy", "IP:127.0.0.1");
    options.maxExpires = maxExpires;
    return options;
}

// Alice's organisation: its TLS proxy at a port the test chooses (a bad
// server, a closed port, a relay to kamailio's TLS), kamailio's UDP after it.
struct TransportOrganisation {
    explicit TransportOrganisation(uint32_t maxExpires = 3600) : kamailio(kamailioOptions(maxExpires)) {}
    bool start() { return kamailio.start(); }
    void offerTlsAt(uint16_t tlsPort) {
        auto registrar = testsupport::OrganisationRegistrar::of(kamailio);
        registrar.transport = "TLS";
        registrar.port = tlsPort;
        registrar.alsoOffered = {{"127.0.0.1", kamailio.udpPort(), "UDP"}};
        organisation.emplace(service, std::vector<testsupport::OrganisationUser>{{"alice", "alice-pw", kAliceNumber}},
                             registrar);
    }
    size_t registrations(const std::string& proto) const {
        return kamailio.countInLog("REQ REGISTER proto=" + proto + " from=sip:" + std::string(kAliceNumber) + "@");
    }
    // Every request of hers kamailio read over UDP, REGISTER or other.
    size_t udpRequests() const { return kamailio.countInLog("proto=udp from=sip:" + std::string(kAliceNumber) + "@"); }

    testsupport::Kamailio kamailio;
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::optional<testsupport::OrganisationService> organisation;
};

class SipTransportTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped()) return;
        if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    }
    void useOrganisation(const TransportOrganisation& org) {
        useOrganisationTrusting(home, *org.organisation, org.service, transportCa().certificatePem());
    }
    // How many red "Not encrypted" marks are drawn on the screen now.
    size_t marksShown(const std::string& shot) {
        const auto pixels = shootSettled(shot);
        return pixels ? pixels->boxesOf(196, 43, 43, 60, 12).size() : 0;
    }

    Home home;
};

struct BadServerCase {
    const char* name;
    testsupport::BadTlsServer::Answer answer;
    const char* why;  // what the log and the window say
};

class SipTransportRefusedTest : public SipTransportTest, public ::testing::WithParamInterface<BadServerCase> {};

TEST_P(SipTransportRefusedTest, AServerThatAnswersWithoutAcceptableTlsIsRefusedAndNothingGoesInClear) {
    testsupport::BadTlsServer bad(GetParam().answer);
    ASSERT_TRUE(bad.start());
    TransportOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.offerTlsAt(bad.port());
    useOrganisation(org);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));

    // Told once the set-up is over (the alert is queued behind it).
    ASSERT_TRUE(app.waitForLog("The TLS proxy 127.0.0.1:" + std::to_string(bad.port()) + " is not used: ", 30))
        << app.log();
    EXPECT_NE(app.log().find(GetParam().why), std::string::npos) << app.log();
    const std::string title = "Phone server not trusted";
    ASSERT_TRUE(waitFor([&] { return !shownWindowIds(x, "--name '^" + title + "$'").empty(); }, 10)) << app.log();
    shoot(std::string("process-sip-transport-refused-") + GetParam().name + ".png");
    // It was reached: the refusal is its answer's.
    EXPECT_GE(bad.accepted(), 1u);
    ASSERT_TRUE(dismissAlert(title)) << app.log();

    // The set-up that showed the window is over: the UDP proxy on offer never heard of her.
    EXPECT_EQ(org.udpRequests(), 0u) << org.kamailio.log();
    EXPECT_TRUE(org.kamailio.bindings(kAliceNumber).empty());
    EXPECT_EQ(app.log().find("setUpWithSipInfo: trying UDP"), std::string::npos) << app.log();
    EXPECT_EQ(app.log().find("\"Not encrypted\""), std::string::npos) << app.log();
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SipTransportRefusedTest,
    ::testing::Values(BadServerCase{"Tls10Only", testsupport::BadTlsServer::Answer::Tls10Only, "protocol version"},
                      BadServerCase{"PlainHttp", testsupport::BadTlsServer::Answer::PlainHttp,
                                    "the server's answer is not acceptable TLS"}),
    [](const ::testing::TestParamInfo<BadServerCase>& info) { return std::string(info.param.name); });

TEST_F(SipTransportTest, AnUnreachableTlsProxyFallsBackToUdpShowingNotEncryptedUntilTlsIsBack) {
    // Kamailio grants short registrations, so she re-registers within seconds.
    TransportOrganisation org(20);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::TcpRelay relay;
    ASSERT_TRUE(relay.start(org.kamailio.tlsPort()));
    relay.goDown();  // its port refuses connections
    org.offerTlsAt(relay.port());
    useOrganisation(org);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));

    ASSERT_TRUE(waitFor([&] { return org.registrations("udp") > 0 && !org.kamailio.bindings(kAliceNumber).empty(); }, 30))
        << org.kamailio.log() << app.log();
    EXPECT_TRUE(app.waitForLog("the toolbar shows \"Not encrypted\"", 10)) << app.log();
    EXPECT_TRUE(waitFor([&] { return marksShown("process-sip-transport-not-encrypted.png") == 1; }, 10));
    EXPECT_EQ(org.registrations("tls"), 0u);
    EXPECT_EQ(relay.accepted(), 0u);
    // The account tab says so too.
    const auto main = windowGeometry();
    ASSERT_TRUE(main);
    clickAt((*main)[0] + kAccountTabX, (*main)[1] + (*main)[3] - kTabStripFromBottom);
    ASSERT_TRUE(app.waitForLog("account settings shown")) << app.log();
    EXPECT_TRUE(app.waitForLog("the account tab shows \"Not encrypted\"", 10)) << app.log();
    EXPECT_TRUE(waitFor([&] { return marksShown("process-sip-transport-not-encrypted-account.png") == 2; }, 10));

    // The TLS proxy is back: the next re-registration tries it first and takes it.
    ASSERT_TRUE(relay.comeBack());
    ASSERT_TRUE(waitFor([&] { return org.registrations("tls") > 0; }, 60)) << org.kamailio.log() << app.log();
    EXPECT_TRUE(app.waitForLog("the toolbar's \"Not encrypted\" mark is hidden", 10)) << app.log();
    EXPECT_TRUE(app.waitForLog("the account tab's \"Not encrypted\" mark is hidden", 10)) << app.log();
    EXPECT_TRUE(waitFor([&] { return marksShown("process-sip-transport-encrypted-again.png") == 0; }, 10));
    EXPECT_GE(relay.accepted(), 1u);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// Alice registered over TLS through a relay to kamailio's TLS port.
class SipFlowTest : public SipTransportTest {
protected:
    void signInOverTheRelay(AppRun& app) {
        ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
        ASSERT_TRUE(waitFor([&] { return org.registrations("tls") > 0 && !org.kamailio.bindings(kAliceNumber).empty(); }, 30))
            << org.kamailio.log() << app.log();
        ASSERT_EQ(relay.accepted(), 1u);
        ASSERT_TRUE(app.waitForLog("the registration's TLS connection is kept alive every 20 s", 5)) << app.log();
    }
    // The registrar answered 200 to a REGISTER over a connection after the first.
    bool registeredOverANewConnection(AppRun& app) {
        return waitFor([&] {
            return testsupport::occurrences(app.log(), "the registration's TLS connection is kept alive") >= 2;
        }, 10);
    }
    // A text of bob's by SIP MESSAGE reaches her (she answers 200), and so does his call.
    void textAndCallReachHer(AppRun& app, const std::string& id) {
        testsupport::RawSipPeer raw;
        lumoro::lumMessage text = lumoro::lumMessage::initTextMessageWithContent("after the drop " + id);
        text.mFromUserId = "7881000002";
        EXPECT_TRUE(sendSipMessageToAlice(raw, org.kamailio, "7881000002", id, text.encodeToString().value()))
            << org.kamailio.log() << app.log();
        if (!testsupport::Baresip::available()) return;
        testsupport::Baresip bob({.user = "7881000002", .registrar = org.kamailio.registrar("udp"),
                                  .domain = org.kamailio.domain(), .password = org.kamailio.password(),
                                  .autoAnswer = false});
        ASSERT_TRUE(bob.start()) << bob.error();
        ASSERT_TRUE(bob.command("dial", "sip:" + std::string(kAliceNumber) + "@" + org.kamailio.domain()));
        EXPECT_TRUE(waitFor([&] { return shownWindowOfSize(250, 150).has_value(); }, 30)) << app.log() << bob.log();
        shoot("process-sip-flow-call-" + id + ".png");
        (void)bob.command("hangup");
        EXPECT_TRUE(waitFor([&] { return !shownWindowOfSize(250, 150); }, 20)) << app.log();
    }
    void SetUp() override {
        SipTransportTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        ASSERT_TRUE(relay.start(org.kamailio.tlsPort()));
        org.offerTlsAt(relay.port());
        useOrganisation(org);
    }

    TransportOrganisation org;
    testsupport::TcpRelay relay;
};

TEST_F(SipFlowTest, ADroppedTlsConnectionRegistersAgainAtOnceAndTextsAndCallsReachHer) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInOverTheRelay(app));
    const size_t before = org.registrations("tls");

    relay.dropConnections();
    const auto dropped = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return relay.accepted() >= 2 && org.registrations("tls") > before; }, 35))
        << org.kamailio.log() << app.log();
    EXPECT_LE(std::chrono::steady_clock::now() - dropped, std::chrono::seconds(35));
    EXPECT_TRUE(app.waitForLog("the registration's connection is lost", 5)) << app.log();
    ASSERT_TRUE(registeredOverANewConnection(app)) << org.kamailio.log() << app.log();
    ASSERT_NO_FATAL_FAILURE(textAndCallReachHer(app, "after-drop"));

    // Nothing went in clear, and the mark never showed.
    EXPECT_EQ(org.udpRequests(), 0u) << org.kamailio.log();
    EXPECT_EQ(app.log().find("\"Not encrypted\""), std::string::npos) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

TEST_F(SipFlowTest, WhileTheProxyIsGoneAttemptsBackOffAndSheRegistersSoonAfterItReturns) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInOverTheRelay(app));
    const size_t before = org.registrations("tls");

    relay.goDown();
    const auto wentDown = std::chrono::steady_clock::now();
    ASSERT_TRUE(app.waitForLog("the registration's connection is lost", 35)) << app.log();
    ASSERT_TRUE(app.waitForLog("back-off: the next attempt in 1 s", 10)) << app.log();
    // The proxy stays away for 90 s: the attempts space out to the longest wait.
    EXPECT_TRUE(app.waitForLog("back-off: the next attempt in 32 s", 90)) << app.log();
    const std::string log = app.log();
    for (const char* step : {"in 2 s", "in 4 s", "in 8 s", "in 16 s"})
        EXPECT_NE(log.find(std::string("back-off: the next attempt ") + step), std::string::npos) << step;
    EXPECT_EQ(relay.accepted(), 1u);  // none of the attempts reached anything
    // The scenario keeps the proxy away for 90 s in all (not a wait for anything).
    std::this_thread::sleep_until(wentDown + std::chrono::seconds(90));

    ASSERT_TRUE(relay.comeBack());
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return org.registrations("tls") > before && !org.kamailio.bindings(kAliceNumber).empty(); }, 65))
        << org.kamailio.log() << app.log();
    EXPECT_LE(std::chrono::steady_clock::now() - back, std::chrono::seconds(65));
    ASSERT_TRUE(registeredOverANewConnection(app)) << org.kamailio.log() << app.log();
    ASSERT_NO_FATAL_FAILURE(textAndCallReachHer(app, "after-return"));
    EXPECT_EQ(org.udpRequests(), 0u) << org.kamailio.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
