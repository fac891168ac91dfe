// The sign-in's registration in the built program, under its own X server,
// signed in as alice through kamailio and the test service: from the first
// binding on, a request for alice reaches her at every moment of the
// sign-in. A raw peer sends an OPTIONS through the registrar every 50 ms,
// which takes the same location lookup a call takes (a call to a user
// without a binding is refused 404 there), and alice's stack answers it.
// Then calls: an INVITE every 50 ms through the registrar, each given up
// (CANCEL) once it rings at alice, and a last one left ringing at her
// prompt.

#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Kamailio.h"
#include "testsupport/RawSipPeer.h"

namespace apptest {
namespace {

using testsupport::sipHeader;
using testsupport::sipStatus;
using testsupport::waitFor;

// Bob's request to alice through the registrar, sent from the raw peer's
// port; `id` names its transaction, dialog and tags.
std::string requestForAlice(const std::string& method, const std::string& id, const std::string& domain,
                            uint16_t rawPort, const std::string& toTag = "", const std::string& body = "") {
    const std::string via = "127.0.0.1:" + std::to_string(rawPort);
    const std::string alice = "sip:7881000001@" + domain;
    std::string text = method + " " + alice + " SIP/2.0\r\nVia: SIP/2.0/UDP " + via + ";rport;branch=z9hG4bK-" + id +
                       "\r\nMax-Forwards: 70\r\nFrom: <sip:7881000002@" + domain + ">;tag=" + id + "\r\nTo: <" +
                       alice + ">" + toTag + "\r\nCall-ID: " + id + "@raw\r\nCSeq: 1 " + method +
                       "\r\nContact: <sip:7881000002@" + via + ">\r\n";
    if (!body.empty()) text += "Content-Type: application/sdp\r\n";
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Bob's raw calls to alice through the registrar, each its own Call-ID and
// transaction: the peer gives up a call that rings, acknowledges every
// final answer and counts who answered what.
class RawCaller {
public:
    RawCaller(testsupport::RawSipPeer& raw, uint16_t registrarPort, std::string domain)
        : raw_(raw), registrarPort_(registrarPort), domain_(std::move(domain)) {}

    int call() {
        const int number = ++placed_;
        raw_.sendTo(registrarPort_, request("INVITE", number, "", offer()));
        return number;
    }
    void cancel(int number) {
        if (cancelled_.insert(number).second) raw_.sendTo(registrarPort_, request("CANCEL", number, ""));
    }
    // Reads what arrived within `seconds`; a ringing call is given up unless
    // it is `keepRinging`.
    void collect(double seconds, int keepRinging = 0) {
        const size_t before = raw_.received().size();
        raw_.collect(seconds);
        for (size_t i = before; i < raw_.received().size(); ++i) take(raw_.received()[i], keepRinging);
    }

    bool ringing(int number) const { return ringing_.count(number) > 0; }
    bool ended(int number) const { return finals_.count(number) > 0; }
    bool allEnded() const { return static_cast<int>(finals_.size()) == placed_; }
    int placed() const { return placed_; }
    int reachedAlice() const { return static_cast<int>(reached_.size()); }
    int firstReached() const { return firstReached_; }
    // Answers arrive in any order: counted once every call has ended.
    int refused404AfterFirstReached() const {
        int refused = 0;
        for (const auto& [number, status] : finals_) refused += firstReached_ && number > firstReached_ && status == 404;
        return refused;
    }
    std::string finalsAfterFirstReached() const {
        std::string listed;
        for (const auto& [number, status] : finals_)
            if (firstReached_ && number > firstReached_)
                listed += std::to_string(number) + ":" + std::to_string(status) + " ";
        return listed;
    }

private:
    static std::string offer() {
        return "v=0\r\no=bob 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
               "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendrecv\r\n";
    }
    std::string request(const std::string& method, int number, const std::string& toTag, const std::string& body = "") {
        return requestForAlice(method, "call-" + std::to_string(number), domain_, raw_.port(), toTag, body);
    }
    static int numberOf(const std::string& message) {
        const std::string callId = sipHeader(message, "Call-ID");
        if (callId.rfind("call-", 0) != 0) return 0;
        return std::atoi(callId.c_str() + 5);
    }
    void take(const std::string& message, int keepRinging) {
        const int status = sipStatus(message);
        const int number = numberOf(message);
        if (status == 0 || number == 0 || sipHeader(message, "CSeq") != "1 INVITE") return;
        // The registrar itself answers only 100, 404 and 483; anything else
        // comes from alice's own stack.
        if (status != 100 && status != 404 && status != 483) {
            reached_.insert(number);
            if (!firstReached_ || number < firstReached_) firstReached_ = number;
        }
        if (status == 180 || status == 183) {
            ringing_.insert(number);
            if (number != keepRinging) cancel(number);
        }
        if (status >= 200) acknowledge(message, number, status);
    }
    void acknowledge(const std::string& answer, int number, int status) {
        finals_.emplace(number, status);
        const std::string to = sipHeader(answer, "To");
        const size_t tag = to.find(";tag=");
        const std::string toTag = tag == std::string::npos ? "" : to.substr(tag);
        raw_.sendTo(registrarPort_, request("ACK", number, toTag));
    }

    testsupport::RawSipPeer& raw_;
    uint16_t registrarPort_;
    std::string domain_;
    int placed_ = 0;
    int firstReached_ = 0;
    std::set<int> reached_, ringing_, cancelled_;
    std::map<int, int> finals_;
};

// Alice's program started at the login window, her sign-in typed: the
// tests send from then on.
class SignInRegistrationTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        useOrganisation(home, *org.organisation);
        app.emplace(LUMORO_APP_PATH, std::vector<std::string>{}, home, x.display());
        ASSERT_TRUE(app->waitForLog("login window shown")) << app->log();
        ASSERT_NO_FATAL_FAILURE(typeSignIn("alice", "alice-pw"));
    }

    AliceOrganisation org;
    Home home;
    std::optional<AppRun> app;
};

TEST_F(SignInRegistrationTest, RequestsForAliceDuringTheSignInReachHerFromHerFirstBindingOn) {
    AppRun& app = *this->app;

    // Probes from the typed sign-in until 100 have reached alice after her
    // first answer and the main window stands: the sign-in's own steps
    // (provisioning, codecs, user information, the engine's set-up) are
    // over by then.
    testsupport::RawSipPeer raw;
    int sent = 0, reached = 0, refusedAfterFirst = 0;
    bool firstReached = false;
    const bool done = waitFor([&] {
        const std::string probe = "probe-" + std::to_string(++sent);
        raw.sendTo(org.kamailio.udpPort(), requestForAlice("OPTIONS", probe, org.kamailio.domain(), raw.port()));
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

TEST_F(SignInRegistrationTest, CallsPlacedEvery50MsDuringTheSignInAreNeverRefused404FromHerFirstBindingOnAndRingAtHerPrompt) {
    AppRun& app = *this->app;

    // A call every 50 ms from the typed sign-in until 100 have reached alice
    // and the main window stands, as the requests above.
    testsupport::RawSipPeer raw;
    RawCaller bob(raw, org.kamailio.udpPort(), org.kamailio.domain());
    const bool done = waitFor([&] {
        bob.call();
        bob.collect(0.05);
        return bob.reachedAlice() >= 100 && app.log().find("main window shown") != std::string::npos;
    }, 90);
    ASSERT_TRUE(done) << "placed " << bob.placed() << ", reached " << bob.reachedAlice() << "\n"
                      << app.log() << org.kamailio.log();
    ASSERT_TRUE(waitFor([&] { bob.collect(0.05); return bob.allEnded(); }, 30))
        << "placed " << bob.placed() << "; ended after the first reached: " << bob.finalsAfterFirstReached() << "\n"
        << app.log();
    EXPECT_EQ(bob.refused404AfterFirstReached(), 0)
        << "calls refused 404 after alice's first answer: " << bob.finalsAfterFirstReached() << "\n"
        << org.kamailio.log();
    std::cout << "placed " << bob.placed() << " calls; the first to reach alice was call " << bob.firstReached()
              << "; " << bob.reachedAlice() << " reached her\n";

    // The last call rings at her prompt, and goes once given up.
    const int last = bob.call();
    ASSERT_TRUE(waitFor([&] { bob.collect(0.05, last); return bob.ringing(last); }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { bob.collect(0.05, last); return showsWindowOfSize(250, 150); }, 20)) << app.log();
    shoot("calls-during-sign-in-last-prompt.png");
    bob.cancel(last);
    EXPECT_TRUE(waitFor([&] { bob.collect(0.05); return bob.ended(last); }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(250, 150); }, 20)) << app.log();
    EXPECT_EQ(org.kamailio.bindings("7881000001").size(), 1u);
    // With no window manager, the keyboard does not go back to the main
    // window when the prompt closes.
    xdotool("search --name '^Lumoro Phone$' windowfocus --sync");
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
