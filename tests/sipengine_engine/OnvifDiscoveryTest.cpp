// Camera discovery: WS-Discovery answers and ONVIF SOAP answers that cannot
// be read, and a device found by its probe answer and described by a
// loopback HTTP camera down to the camera text the application gets.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TraceCapture.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/OnvifDiscovery.h"
#include "sipengine/engine/OnvifSoap.h"
#include "sipengine/engine/WsDiscovery.h"
#include "testsupport/ChildProcess.h"

using namespace lumoro;
using namespace enginetest;

namespace {

std::string envelope(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
           "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body>" +
           body + "</s:Body></s:Envelope>";
}

// What a probe match and a hello say of a device.
std::string deviceFields(const std::string& xaddrs)
{
    return "<a:EndpointReference><a:Address>urn:uuid:cam</a:Address></a:EndpointReference>"
           "<d:Types>dn:NetworkVideoTransmitter</d:Types><d:XAddrs>" +
           xaddrs + "</d:XAddrs>";
}

std::string probeMatch(const std::string& xaddrs) { return "<d:ProbeMatch>" + deviceFields(xaddrs) + "</d:ProbeMatch>"; }

const std::string kEntityBomb =
    "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>&b;</s:Body></s:Envelope>";

TEST(WsDiscoveryAnswers, BadAnswersAreRefusedWithAReason)
{
    struct Case {
        const char* what;
        std::string answer;
    } cases[] = {
        {"empty", ""},
        {"not XML", "\x01\x02garbage<<>>"},
        {"cut short", envelope("<d:ProbeMatches>" + probeMatch("http://10.0.0.9/onvif/device_service")).substr(0, 300)},
        {"unclosed element", "<s:Envelope xmlns:s=\"x\"><s:Body><d:ProbeMatches>"},
        {"a document type with entities", kEntityBomb},
        {"no envelope", "<html><body>hello</body></html>"},
        {"an envelope without body", "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"/>"},
        {"larger than a datagram",
         envelope("<d:ProbeMatches>" + probeMatch("http://10.0.0.9/" + std::string(11000, 'x')) + "</d:ProbeMatches>")},
    };
    for (const auto& c : cases) {
        std::vector<ProbeMatch> matches;
        std::string why;
        EXPECT_FALSE(parseProbeReply(reinterpret_cast<const uint8_t*>(c.answer.data()), c.answer.size(), matches, why))
            << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(matches.empty()) << c.what;
    }
}

TEST(WsDiscoveryAnswers, MatchesNameTheirServiceHostAndPort)
{
    struct Case {
        std::string xaddrs;
        std::string host;
        int port;
    } cases[] = {
        {"http://192.168.1.20/onvif/device_service", "192.168.1.20", 80},
        {"http://[fe80::1]:8080/onvif/device_service http://10.1.2.3:8899/onvif/device_service", "10.1.2.3", 8899},
        {"http://cam.local:81/a http://cam2.local:82/b", "cam2.local", 82},
    };
    for (const auto& c : cases) {
        const std::string answer = envelope("<d:ProbeMatches>" + probeMatch(c.xaddrs) + "</d:ProbeMatches>");
        std::vector<ProbeMatch> matches;
        std::string why;
        ASSERT_TRUE(parseProbeReply(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), matches, why))
            << why;
        ASSERT_EQ(matches.size(), 1u) << c.xaddrs;
        EXPECT_EQ(matches[0].host, c.host) << c.xaddrs;
        EXPECT_EQ(matches[0].port, c.port) << c.xaddrs;
        EXPECT_EQ(matches[0].endpointAddress, "urn:uuid:cam");
    }
}

TEST(OnvifSoapAnswers, BadAnswersAreRefusedWithAReason)
{
    const std::string fault = envelope(
        "<s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code><s:Reason><s:Text>Not authorized</s:Text></s:Reason>"
        "</s:Fault>");
    struct Case {
        const char* what;
        std::string answer;
        const char* reason;  // a part of the reason
    } cases[] = {
        {"not XML", "HTTP garbage \x01", "malformed XML"},
        {"cut short", envelope("<trt:GetProfilesResponse><trt:Profiles token=\"a\">").substr(0, 120), "malformed XML"},
        {"a document type with entities", kEntityBomb, "malformed XML"},
        {"a fault", fault, "Not authorized"},
        {"an envelope without body", "<s:Envelope xmlns:s=\"x\"/>", "no SOAP body"},
        {"another answer", envelope("<tds:GetDeviceInformationResponse/>"), "no"},
    };
    for (const auto& c : cases) {
        OnvifCapabilities capabilities;
        std::vector<OnvifProfile> profiles;
        std::string uri, why;
        EXPECT_FALSE(parseCapabilitiesReply(c.answer, capabilities, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_FALSE(parseProfilesReply(c.answer, profiles, why)) << c.what;
        EXPECT_FALSE(parseStreamUriReply(c.answer, uri, why)) << c.what;
        EXPECT_TRUE(profiles.empty() && uri.empty()) << c.what;
    }
}

// A camera's ONVIF services on a loopback HTTP port: capabilities naming
// its media service, one profile with the given token and its stream
// address. A camera told to be huge answers everything with 300 KiB.
class LoopbackCamera {
public:
    LoopbackCamera(std::string token, bool huge = false) : token_(std::move(token)), huge_(huge)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackCamera()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string streamUrl() const { return "rtsp://127.0.0.1:554/" + token_; }
    int requests() const { return requests_.load(); }

private:
    std::string answerTo(const std::string& request) const
    {
        if (huge_) return envelope("<x>" + std::string(300 * 1024, 'h') + "</x>");
        if (request.find("GetCapabilities") != std::string::npos)
            return envelope("<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Media><tt:XAddr>" + base() +
                            "/onvif/media</tt:XAddr></tt:Media></tds:Capabilities></tds:GetCapabilitiesResponse>");
        if (request.find("GetProfiles") != std::string::npos)
            return envelope("<trt:GetProfilesResponse><trt:Profiles token=\"" + token_ +
                            "\" fixed=\"true\"><tt:Name>mainStream</tt:Name></trt:Profiles></trt:GetProfilesResponse>");
        if (request.find("GetStreamUri") != std::string::npos)
            return envelope("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>" + streamUrl() +
                            "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>");
        return envelope("<s:Fault><s:Reason><s:Text>unknown</s:Text></s:Reason></s:Fault>");
    }

    // Reads one request (headers and the body their length names).
    static std::string readRequest(int client)
    {
        std::string request;
        char buffer[8192];
        for (;;) {
            const size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t length = request.find("Content-Length:");
                const size_t body = length == std::string::npos ? 0 : std::stoul(request.substr(length + 15));
                if (request.find("100-continue") != std::string::npos && request.size() == end + 4)
                    ::send(client, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
                if (request.size() >= end + 4 + body) return request;
            }
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return request;
            request.append(buffer, size_t(got));
        }
    }

    void serve()
    {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            timeval wait{5, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            ++requests_;
            const std::string body = answerTo(readRequest(client));
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::string token_;
    bool huge_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

TEST(OnvifSoapAnswers, AHugeAnswerIsRefused)
{
    LoopbackCamera camera("any", true);
    std::string reply, why;
    EXPECT_FALSE(postSoap(camera.base() + "/onvif/device_service", buildGetProfilesRequest(""), reply, why));
    EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

class OnvifDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Probes go to a closed loopback port, never to the network.
        plat::UserDefaults::standard().set(kOnvifProbeTargetKey, "127.0.0.1:9");
        plat::UserDefaults::standard().set(kOnvifUserKey, "viewer");
        plat::UserDefaults::standard().set(kOnvifPasswordKey, "pa55word");
        ASSERT_EQ(onvif_start(htonl(INADDR_LOOPBACK)), 0);
    }
    void TearDown() override
    {
        onvif_stop();
        for (const char* key : {kOnvifProbeTargetKey, kOnvifUserKey, kOnvifPasswordKey})
            plat::UserDefaults::standard().remove(key);
    }
    static void answer(const std::string& text)
    {
        onvif_handle_probe_answer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    static bool described(int index)
    {
        return testsupport::waitFor([index] { return isDeviceDescribed(index) == 1; }, 10);
    }
};

TEST_F(OnvifDevicesTest, ProbeAnswersBecomeCameraTexts)
{
    LoopbackCamera plain("Profile_1");
    LoopbackCamera longToken("ProfileTokenOfTwentyChars");
    TraceCapture trace;
    answer(envelope("<d:ProbeMatches>" + probeMatch(plain.base() + "/onvif/device_service") +
                    probeMatch(longToken.base() + "/onvif/device_service") + "</d:ProbeMatches>"));
    // Bad answers in between change nothing.
    answer("<not-xml");
    answer(kEntityBomb);
    // A device that says hello again is not listed twice.
    answer(envelope("<d:Hello>" + deviceFields(plain.base() + "/onvif/device_service") + "</d:Hello>"));
    answer(envelope("<d:ProbeMatches>" + probeMatch(plain.base() + "/onvif/device_service") + "</d:ProbeMatches>"));
    ASSERT_EQ(getDeviceCount(), 2);
    ASSERT_TRUE(described(0) && described(1));
    char text[500];
    EXPECT_EQ(std::string(getDeviceNameByIndex(0, text)), "0|main profile|Profile_1|" + plain.streamUrl());
    EXPECT_EQ(std::string(getDeviceNameByIndex(1, text)), "1|||");
    EXPECT_EQ(std::string(getDeviceNameByIndex(2, text)), "");
    char service[200];
    ASSERT_EQ(getDeviceServiceUrlByIndex(0, service), 1);
    EXPECT_EQ(std::string(service), plain.base() + "/onvif/device_service");
    EXPECT_EQ(getDeviceServiceUrlByIndex(2, service), 0);
    // Capabilities, profiles and one stream address from each camera.
    EXPECT_EQ(plain.requests(), 3);
    EXPECT_EQ(trace.text().find("pa55word"), std::string::npos);
}

TEST_F(OnvifDevicesTest, ADeviceOnPortEightyWithoutProfilesGetsTheDerivedAddress)
{
    // Nothing answers on 127.0.0.2:80: no profiles, so the address derived at discovery is offered.
    TraceCapture trace;
    answer(envelope("<d:ProbeMatches>" + probeMatch("http://127.0.0.2/onvif/device_service") + "</d:ProbeMatches>"));
    ASSERT_EQ(getDeviceCount(), 1);
    ASSERT_TRUE(described(0));
    char text[500];
    EXPECT_EQ(std::string(getDeviceNameByIndex(0, text)), "0|main profile|IPCProfilesToken0|rtsp://viewer:pa55word@127.0.0.2/onvif");
    EXPECT_EQ(trace.text().find("pa55word"), std::string::npos) << "the camera password was logged";
}

}  // namespace
