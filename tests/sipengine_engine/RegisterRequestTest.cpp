// What the agent's REGISTER carries and how it signs its answers, read by a
// raw UDP peer standing in for the outbound proxy.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sipengine/engine/UserAgent.h"
#include "testsupport/RawSipPeer.h"

using namespace lumoro;
using testsupport::sipHeader;
using testsupport::sipMethod;
using testsupport::sipStatus;

namespace {

class RegisterRequestTest : public ::testing::Test {
protected:
    void TearDown() override {
        teardownuac();
        setuaversion("");
    }

    // The first REGISTER the agent sends for `instanceId`.
    std::string registerFor(const char* instanceId, const char* userAgent = "") {
        setuaversion(userAgent);
        const std::string port = std::to_string(proxy_.port());
        EXPECT_EQ(setupuac(0, "alice", "pw", "example.test", "127.0.0.1", 1, "alice", "UDP", port.c_str(), instanceId),
                  0);
        // The REGISTER of this agent's registration client (an earlier agent's
        // un-registration comes from another one); answered, so it is not repeated.
        const std::string request = proxy_.waitFor([&](const std::string& m) {
            return sipMethod(m) == "REGISTER" && !seenClients_.count(sipHeader(m, "Call-ID"));
        });
        seenClients_.insert(sipHeader(request, "Call-ID"));
        proxy_.sendTo(uint16_t(get_sip_listening_port()),
                      testsupport::sipResponse(request, 200, "OK",
                                               "Contact: " + sipHeader(request, "Contact") + ";expires=600\r\n"));
        return request;
    }
    // The agent's answer to an OPTIONS sent straight to it.
    std::string optionsAnswer() {
        const std::string peer = "127.0.0.1:" + std::to_string(proxy_.port());
        proxy_.sendTo(uint16_t(get_sip_listening_port()),
                      "OPTIONS sip:alice@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP " + peer +
                          ";branch=z9hG4bK-options\r\nMax-Forwards: 70\r\nFrom: <sip:probe@127.0.0.1>;tag=o1\r\n"
                          "To: <sip:alice@127.0.0.1>\r\nCall-ID: options@raw\r\nCSeq: 1 OPTIONS\r\n"
                          "Content-Length: 0\r\n\r\n");
        return proxy_.waitFor([](const std::string& m) { return sipStatus(m) == 200; });
    }

    testsupport::RawSipPeer proxy_;
    std::set<std::string> seenClients_;
};

TEST_F(RegisterRequestTest, InstanceIdReachesTheRegister) {
    const std::string request = registerFor("urn:uuid:00000000-0000-1000-8000-00a0c91e6bf6");
    ASSERT_FALSE(request.empty());
    EXPECT_NE(request.find(";+sip.instance=\"<urn:uuid:00000000-0000-1000-8000-00a0c91e6bf6>\""), std::string::npos)
        << request;
    EXPECT_NE(request.find("REGISTER sip:example.test SIP/2.0"), std::string::npos) << request;
}

TEST_F(RegisterRequestTest, UserAgentAndServerOnlyOnceAVersionTextIsSet) {
    for (const char* text : {"", "Lumoro Phone 9.1"}) {
        SCOPED_TRACE(text);
        const std::string request = registerFor("", text);
        ASSERT_FALSE(request.empty());
        EXPECT_EQ(sipHeader(request, "User-Agent"), text) << request;
        const std::string answer = optionsAnswer();
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(sipHeader(answer, "Server"), text) << answer;
        teardownuac();
    }
}

TEST_F(RegisterRequestTest, InstanceIdThatCouldBreakTheHeaderIsLeftOut) {
    const std::string request = registerFor("urn:x\r\nX-Injected: 1");
    ASSERT_FALSE(request.empty());
    EXPECT_EQ(request.find("X-Injected"), std::string::npos) << request;
    EXPECT_EQ(request.find("+sip.instance"), std::string::npos) << request;
}

}  // namespace
