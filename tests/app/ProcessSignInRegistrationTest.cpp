// The sign-in's registration in the built program, under its own X server,
// signed in as alice through kamailio and the test service: from the first
// binding on, a request for alice reaches her at every moment of the
// sign-in. A raw peer sends an OPTIONS through the registrar every 50 ms,
// which takes the same location lookup a call takes (a call to a user
// without a binding is refused 404 there), and alice's stack answers it.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Kamailio.h"
#include "testsupport/RawSipPeer.h"

namespace apptest {
namespace {

using testsupport::waitFor;

std::string optionsForAlice(int number, const std::string& domain, uint16_t rawPort) {
    const std::string id = "probe-" + std::to_string(number);
    const std::string via = "127.0.0.1:" + std::to_string(rawPort);
    return "OPTIONS sip:7881000001@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP " + via + ";rport;branch=z9hG4bK-" + id +
           "\r\nMax-Forwards: 70\r\nFrom: <sip:7881000002@" + domain + ">;tag=" + id + "\r\nTo: <sip:7881000001@" +
           domain + ">\r\nCall-ID: " + id + "@raw\r\nCSeq: 1 OPTIONS\r\nContact: <sip:raw@" + via +
           ">\r\nContent-Length: 0\r\n\r\n";
}

TEST_F(ProcessTest, RequestsForAliceDuringTheSignInReachHerFromHerFirstBindingOn) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
    ASSERT_NO_FATAL_FAILURE(typeSignIn("alice", "alice-pw"));

    // Probes from the typed sign-in until 100 have reached alice after her
    // first answer and the main window stands: the sign-in's own steps
    // (provisioning, codecs, user information, the engine's set-up) are
    // over by then.
    testsupport::RawSipPeer raw;
    int sent = 0, reached = 0, refusedAfterFirst = 0;
    bool firstReached = false;
    const bool done = waitFor([&] {
        raw.sendTo(org.kamailio.udpPort(), optionsForAlice(++sent, org.kamailio.domain(), raw.port()));
        const size_t before = raw.received().size();
        raw.collect(0.05);
        for (size_t i = before; i < raw.received().size(); ++i) {
            const int status = testsupport::sipStatus(raw.received()[i]);
            if (status == 200) {
                firstReached = true;
                ++reached;
            } else if (status == 404 && firstReached) {
                ++refusedAfterFirst;
            }
        }
        return reached >= 100 && app.log().find("main window shown") != std::string::npos;
    }, 90);
    ASSERT_TRUE(done) << "sent " << sent << ", reached " << reached << "\n" << app.log() << org.kamailio.log();
    EXPECT_EQ(refusedAfterFirst, 0) << "requests for alice refused 404 after her first binding\n" << org.kamailio.log();
    EXPECT_EQ(org.kamailio.bindings("7881000001").size(), 1u);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
