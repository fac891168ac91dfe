// What the agent's REGISTER carries, read by a plain UDP socket standing in
// for the outbound proxy.

#include <gtest/gtest.h>

#include <string>

#include "sipengine/engine/UserAgent.h"
#include "sipengine/media/UdpSocket.h"

using namespace lumoro;

namespace {

class RegisterRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(proxy_.bind("127.0.0.1", 0, error)) << error;
    }
    void TearDown() override { teardownuac(); }

    // The first REGISTER the agent sends for `instanceId`.
    std::string registerFor(const char* instanceId, const char* userAgent = nullptr) {
        if (userAgent) setuaversion(userAgent);
        const std::string port = std::to_string(proxy_.localAddress().port);
        EXPECT_EQ(setupuac(0, "alice", "pw", "example.test", "127.0.0.1", 1, "alice", "UDP", port.c_str(), instanceId),
                  0);
        uint8_t buffer[4000];
        media::NetAddress from;
        for (int i = 0; i < 50; ++i) {
            const int received = proxy_.receive(buffer, sizeof buffer - 1, from, 100);
            if (received <= 0) continue;
            const std::string text(reinterpret_cast<char*>(buffer), size_t(received));
            if (text.rfind("REGISTER ", 0) == 0) return text;
        }
        return {};
    }

    media::UdpSocket proxy_;
};

TEST_F(RegisterRequestTest, InstanceIdAndUserAgentReachTheRegister) {
    const std::string request = registerFor("urn:uuid:00000000-0000-1000-8000-00a0c91e6bf6", "Lumoro Phone 9.1");
    ASSERT_FALSE(request.empty());
    EXPECT_NE(request.find(";+sip.instance=\"<urn:uuid:00000000-0000-1000-8000-00a0c91e6bf6>\""), std::string::npos)
        << request;
    EXPECT_NE(request.find("User-Agent: Lumoro Phone 9.1\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("REGISTER sip:example.test SIP/2.0"), std::string::npos) << request;
}

TEST_F(RegisterRequestTest, InstanceIdThatCouldBreakTheHeaderIsLeftOut) {
    const std::string request = registerFor("urn:x\r\nX-Injected: 1");
    ASSERT_FALSE(request.empty());
    EXPECT_EQ(request.find("X-Injected"), std::string::npos) << request;
    EXPECT_EQ(request.find("+sip.instance"), std::string::npos) << request;
}

}  // namespace
