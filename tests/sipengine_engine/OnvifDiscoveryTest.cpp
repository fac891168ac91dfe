// Camera discovery: WS-Discovery answers and ONVIF SOAP answers that cannot
// be read, and a device found by its probe answer and described by a
// loopback HTTP camera down to the camera text the application gets.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "TraceCapture.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/OnvifDiscovery.h"
#include "sipengine/engine/OnvifEvents.h"
#include "sipengine/engine/OnvifSoap.h"
#include "sipengine/engine/WsDiscovery.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/OnvifCamera.h"
#include "testsupport/RawHttpConnection.h"
#include "testsupport/RtspSource.h"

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

// The description queries of a device without audio or pan-tilt, in order.
const std::vector<std::string> kDescription = {
    "GetCapabilities",      "GetServices",
    "GetDeviceInformation", "GetVideoSources",
    "GetImagingSettings",   "GetVideoSourceConfigurations",
    "GetVideoEncoderConfigurations", "GetAudioSources",
    "GetProfiles",          "GetStreamUri"};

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

TEST(OnvifSoapAnswers, AHugeAnswerIsRefused)
{
    testsupport::OnvifCamera camera({.token = "any", .huge = true});
    ASSERT_TRUE(camera.start()) << camera.error();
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
    testsupport::OnvifCamera plain({.token = "Profile_1"});
    testsupport::OnvifCamera longToken({.token = "ProfileTokenOfTwentyChars"});
    ASSERT_TRUE(plain.start() && longToken.start());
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
    // The whole description, once, from each camera.
    EXPECT_EQ(plain.queries(), kDescription);
    EXPECT_EQ(longToken.queries(), kDescription);
    EXPECT_EQ(trace.text().find("pa55word"), std::string::npos);
}

TEST_F(OnvifDevicesTest, ProbesFindTheCameraWhichIsAskedInOrderWithPanTiltOnlyWhenItHasIt)
{
    testsupport::RtspSource source;
    std::string stream = "rtsp://127.0.0.1:8554/stream";
    if (testsupport::RtspSource::available()) {
        ASSERT_TRUE(source.start()) << source.error();
        stream = source.url();
    }
    testsupport::OnvifCamera camera({.token = "Profile_1", .streamUrl = stream, .panTilt = true, .audio = true});
    ASSERT_TRUE(camera.start()) << camera.error();
    // The probes go to the camera's discovery port.
    onvif_stop();
    plat::UserDefaults::standard().set(kOnvifProbeTargetKey, camera.probeTarget());
    ASSERT_EQ(onvif_start(htonl(INADDR_LOOPBACK)), 0);
    ASSERT_TRUE(testsupport::waitFor([] { return getDeviceCount() == 1; }, 15));
    ASSERT_TRUE(described(0));
    const std::vector<std::string> types = camera.probeTypes();
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], "tds:Device");
    EXPECT_EQ(types[1], "dn:NetworkVideoTransmitter");
    char text[500];
    EXPECT_EQ(std::string(getDeviceNameByIndex(0, text)), "0|main profile|Profile_1|" + stream);
    std::vector<std::string> expected = kDescription;
    const auto audio = std::find(expected.begin(), expected.end(), "GetAudioSources") + 1;
    expected.insert(audio, {"GetAudioSourceConfigurations", "GetAudioEncoderConfigurations"});
    expected.insert(expected.end(), {"GetNodes", "GetConfigurations"});
    EXPECT_EQ(camera.queries(), expected);

    // Pan-tilt switched off: a camera found next is asked neither.
    testsupport::OnvifCamera still({.token = "Profile_2"});
    ASSERT_TRUE(still.start());
    answer(envelope("<d:ProbeMatches>" + probeMatch(still.serviceUrl()) + "</d:ProbeMatches>"));
    ASSERT_TRUE(testsupport::waitFor([] { return getDeviceCount() == 2; }, 15));
    ASSERT_TRUE(described(1));
    EXPECT_EQ(still.queries(), kDescription);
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

namespace {

// A post to the event listener as a device would make it.
testsupport::HttpReply postToListener(const std::string& path, const std::string& body,
                                      const std::string& claimedLength = {})
{
    const std::string address = onvif_event_listener_address();
    const int port = std::atoi(address.substr(address.rfind(':') + 1).c_str());
    testsupport::RawHttpConnection connection(port);
    const std::string length = claimedLength.empty() ? std::to_string(body.size()) : claimedLength;
    return connection.exchange("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length +
                               "\r\n\r\n" + body);
}

}  // namespace

TEST_F(OnvifDevicesTest, ASubscriptionKeepsTheLatestHundredNotificationsUntilItEnds)
{
    testsupport::OnvifCamera camera;
    ASSERT_TRUE(camera.start()) << camera.error();
    answer(envelope("<d:ProbeMatches>" + probeMatch(camera.serviceUrl()) + "</d:ProbeMatches>"));
    ASSERT_TRUE(described(0));
    EXPECT_EQ(subscribeToDeviceByIndex(1), 0) << "no device at position 1";
    EXPECT_EQ(subscribeToDeviceByIndex(-1), 0);
    ASSERT_EQ(subscribeToDeviceByIndex(0), 1);
    EXPECT_EQ(camera.consumer(), onvif_event_listener_address() + "/subscription0");
    EXPECT_EQ(camera.queries().back(), "Subscribe");

    // A batch of 95 and one of 10: the 5 oldest go.
    EXPECT_EQ(camera.notify(95), 200);
    EXPECT_EQ(getDeviceNotificationCount(0), 95);
    EXPECT_EQ(camera.notify(10), 200);
    const auto kept = getDeviceNotifications(0);
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), "tns1:VideoSource/MotionAlarm/6");
    EXPECT_EQ(kept.back(), "tns1:VideoSource/MotionAlarm/105");

    // Paths that name no listed device, bad XML and a 10 MiB post change nothing.
    EXPECT_EQ(findDeviceByNotify("/subscription0"), 0);
    for (const char* path : {"/subscription1", "/subscription-1", "/subscription", "/subscriptionx", "/other"})
        EXPECT_EQ(findDeviceByNotify(path), -1) << path;
    TraceCapture trace;
    EXPECT_EQ(postToListener("/subscription0", "<s:Envelope><s:Body><wsnt:Notify>").status, 400);
    EXPECT_EQ(postToListener("/subscription0", kEntityBomb).status, 400);
    EXPECT_EQ(postToListener("/subscription0", std::string(1000, 'x'), std::to_string(10 * 1024 * 1024)).status, 413);
    EXPECT_EQ(postToListener("/subscription7", "<x/>").status, 404);
    EXPECT_EQ(getDeviceNotificationCount(0), 100);
    EXPECT_NE(trace.text().find("notification of 10485760 bytes refused"), std::string::npos);

    // Unsubscribed: the camera is told and posts for the device are refused.
    EXPECT_EQ(unsubscribeToDeviceByIndex(0), 1);
    EXPECT_EQ(camera.queries().back(), "Unsubscribe");
    EXPECT_EQ(camera.consumer(), "");
    EXPECT_EQ(camera.notify(5), 0);
    EXPECT_EQ(postToListener("/subscription0", envelope("<wsnt:Notify xmlns:wsnt=\"x\"/>")).status, 404);
    EXPECT_EQ(getDeviceNotificationCount(0), 100);
    EXPECT_EQ(unsubscribeToDeviceByIndex(0), 0) << "ended twice";

    testOnvif();
    EXPECT_NE(trace.text().find("Onvif device count: 1"), std::string::npos);
    ::testing::internal::CaptureStdout();
    print_ip(0x7f000001);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "print_ip: 127.0.0.1\n");
}
