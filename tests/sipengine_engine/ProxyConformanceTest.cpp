// What goes out through the set-up's outbound proxy, seen by a raw UDP peer
// in the proxy's place: the Route of every request, the proxy of a secondary
// account with and without a server of its own, and the REFER of a transfer.

#include <gtest/gtest.h>

#include "EngineRecorder.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/Messages.h"
#include "sipengine/engine/UserAgent.h"
#include "testsupport/RawSipPeer.h"

using namespace lumoro;
using namespace enginetest;
using testsupport::RawSipPeer;
using testsupport::sipHeader;
using testsupport::sipHeaderLines;
using testsupport::sipMethod;
using testsupport::sipResponse;

namespace {

const char* const kAnswer =
    "v=0\r\no=- 7 7 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
    "m=audio 40002 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";

class ProxyConformanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        proxy_ = new RawSipPeer();
        decoy_ = new RawSipPeer();
        EngineRecorder::shared().install();
        setuaversion("");
        const std::string port = std::to_string(proxy_->port());
        setupResult_ = setupuac(0, "alice", "pw", "example.test", "127.0.0.1", 1, "alice", "UDP", port.c_str(), "");
    }
    static void TearDownTestSuite() {
        teardownuac();
        clear_snd_acc_info();
        delete proxy_;
        delete decoy_;
    }
    void SetUp() override { ASSERT_EQ(setupResult_, 0); }

    // The next request `method` from `user`, answered when it is a REGISTER or
    // a MESSAGE (to the port of the agent that sent it).
    static std::string requestFrom(const std::string& method, const std::string& user) {
        const std::string request = proxy_->waitFor([&](const std::string& m) {
            return sipMethod(m) == method && sipHeader(m, "From").find("sip:" + user + "@") != std::string::npos;
        });
        if (method == "REGISTER") {
            answer(request, sipResponse(request, 200, "OK",
                                         "Contact: " + sipHeader(request, "Contact") + ";expires=600\r\n"));
        } else if (method == "MESSAGE") {
            answer(request, sipResponse(request, 200, "OK"));
        }
        return request;
    }
    // Sends `response` to the port in the request's Via.
    static void answer(const std::string& request, const std::string& response) {
        const std::string via = sipHeader(request, "Via");
        const size_t colon = via.find(':', via.find("127.0.0.1"));
        proxy_->sendTo(uint16_t(std::stoi(via.substr(colon + 1))), response);
    }
    static std::string expectedRoute() { return "Route: <sip:127.0.0.1:" + std::to_string(proxy_->port()) + ";lr>"; }

    static RawSipPeer* proxy_;
    static RawSipPeer* decoy_;
    static int setupResult_;
};

RawSipPeer* ProxyConformanceTest::proxy_ = nullptr;
RawSipPeer* ProxyConformanceTest::decoy_ = nullptr;
int ProxyConformanceTest::setupResult_ = -1;

TEST_F(ProxyConformanceTest, EveryRouteCarriesOneLooseRoutingParameter) {
    std::vector<std::string> requests{requestFrom("REGISTER", "alice")};
    ASSERT_EQ(sendmessage("sip:bob@example.test", "alice", "text/plain", "hi"), 1);
    requests.push_back(requestFrom("MESSAGE", "alice"));
    const int call = makecall("bob", "alice", "example.test", 0, 0);
    ASSERT_GE(call, 0);
    requests.push_back(requestFrom("INVITE", "alice"));
    answer(requests.back(), sipResponse(requests.back(), 486, "Busy Here"));
    for (const std::string& request : requests) {
        ASSERT_FALSE(request.empty());
        EXPECT_EQ(sipHeaderLines(request, "Route"), std::vector<std::string>{expectedRoute()}) << request;
    }
    hangcall(call, 0);
}

// A secondary account without a server of its own registers and calls
// through the set-up's proxy; one with a server registers there, routed by it
// alone.
TEST_F(ProxyConformanceTest, SecondaryAccountGoesByTheSetUpProxyUnlessItHasAServerOfItsOwn) {
    ASSERT_EQ(set_second_acc_info(1, "carol", "pw", "example.test", "", 0, "carol", "UDP", "", "", 0), 1);
    EXPECT_EQ(add_secondary_acc(), 0);
    const std::string registration = requestFrom("REGISTER", "carol");
    ASSERT_FALSE(registration.empty()) << "the REGISTER went elsewhere";
    EXPECT_EQ(sipHeaderLines(registration, "Route"), std::vector<std::string>{expectedRoute()});
    EXPECT_TRUE(EngineRecorder::shared().waitFor("onRegisterStatus", 2, std::to_string(kSecondaryAccountIdBase),
                                                 nullptr));

    const int call = makecall3("bob", "carol", "example.test", 0, 0, nullptr, 0);
    ASSERT_GE(call, kSecondaryAccountIdBase);
    const std::string invite = requestFrom("INVITE", "carol");
    ASSERT_FALSE(invite.empty()) << "the INVITE went elsewhere";
    answer(invite, sipResponse(invite, 486, "Busy Here"));
    hangcall(call, 0);
    decoy_->collect(0.2);
    EXPECT_TRUE(decoy_->received().empty()) << "carol has no server of her own";

    const std::string ownProxyPort = std::to_string(decoy_->port());
    ASSERT_EQ(set_second_acc_info(2, "dave", "pw", "example.test", "127.0.0.1", 1, "dave", "UDP",
                                  ownProxyPort.c_str(), "", 0),
              2);
    EXPECT_EQ(add_secondary_acc(), 0);
    const std::string own = decoy_->waitFor([](const std::string& m) {
        return sipMethod(m) == "REGISTER" && sipHeader(m, "From").find("sip:dave@") != std::string::npos;
    });
    ASSERT_FALSE(own.empty()) << "dave's REGISTER did not reach his server";
    EXPECT_EQ(sipHeaderLines(own, "Route"),
              std::vector<std::string>{"Route: <sip:127.0.0.1:" + ownProxyPort + ";lr>"});
    EXPECT_EQ(std::string(get_second_acc_info(1).proxyUri), "sip:127.0.0.1:" + ownProxyPort);
    // A port text that names no port leaves the default one.
    ASSERT_EQ(set_second_acc_info(3, "erin", "pw", "example.test", "127.0.0.1", 1, "erin", "UDP", "0", "", 0), 3);
    EXPECT_EQ(std::string(get_second_acc_info(2).proxyUri), "sip:127.0.0.1");
}

TEST_F(ProxyConformanceTest, TransferTargetIsWrittenInAngleBrackets) {
    EngineRecorder::shared().clear();
    const int call = makecall("bob", "alice", "example.test", 0, 0);
    ASSERT_GE(call, 0);
    const std::string invite = requestFrom("INVITE", "alice");
    ASSERT_FALSE(invite.empty());
    answer(invite, sipResponse(invite, 200, "OK",
                               "Contact: <sip:bob@127.0.0.1:" + std::to_string(proxy_->port()) +
                                   ">\r\nContent-Type: application/sdp\r\n",
                               kAnswer));
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onCallState", "confirmed", std::to_string(call)));
    EXPECT_EQ(transfercall(call, "1002", "example.test"), call);
    const std::string refer = requestFrom("REFER", "alice");
    ASSERT_FALSE(refer.empty());
    EXPECT_EQ(sipHeader(refer, "Refer-To"), "<sip:1002@example.test>") << refer;
    EXPECT_EQ(hangcall(call, 0), 1);
}

}  // namespace
