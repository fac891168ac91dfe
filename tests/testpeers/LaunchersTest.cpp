// Each launcher starts its peer on free ports, returns once the peer
// answers, and stops it with its whole process group.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PeerChecks.h"
#include <memory>

#include "testsupport/Baresip.h"
#include "testsupport/Coturn.h"
#include "testsupport/FfmpegSource.h"
#include "testsupport/FreePorts.h"
#include "testsupport/Kamailio.h"
#include "testsupport/LineProcess.h"
#include "testsupport/Probes.h"
#include "testsupport/RtspSource.h"
#include "testsupport/SessionBusMonitor.h"
#include "testsupport/Sipp.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

using namespace testsupport;

TEST(Launchers, KamailioAnswersOnEveryTransport) {
    Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    // UDP is probed with a real SIP request, while the TCP and TLS ports are only checked for
    // accepting a connection; no TLS handshake is claimed here.
    EXPECT_TRUE(answersSipOptions(kamailio.udpPort()));
    EXPECT_TRUE(tcpConnects(kamailio.tcpPort()));
    EXPECT_TRUE(tcpConnects(kamailio.tlsPort()));
    // The log is written by another process, so the line is waited for, up to five seconds,
    // instead of being looked up once.
    EXPECT_TRUE(kamailio.waitForLog("REQ OPTIONS", 5));
    peertest::expectStopsCleanly(kamailio);
}

TEST(Launchers, CoturnRelayAndStunOnlyServersAnswer) {
    Coturn relay;
    ASSERT_TRUE(relay.start()) << relay.error();
    EXPECT_TRUE(answersStun(relay.host(), relay.port()));
    Coturn stun({.mode = Coturn::Mode::StunOnly, .alternateAddress = true});
    ASSERT_TRUE(stun.start()) << stun.error();
    EXPECT_NE(stun.port(), relay.port());
    EXPECT_TRUE(answersStun("127.0.0.2", stun.port() + 1));
    peertest::expectStopsCleanly(relay);
    peertest::expectStopsCleanly(stun);
}

TEST(Launchers, TwoXServersRunSideBySide) {
    Xvfb first, second;
    ASSERT_TRUE(first.start()) << first.error();
    ASSERT_TRUE(second.start()) << second.error();
    EXPECT_NE(first.display(), second.display());
    // xmodmap has to connect to the display named in env(), so exit status 0 shows that the server
    // accepts clients.
    EXPECT_EQ(runCommand(first.env() + "xmodmap -pm").status, 0);
    peertest::expectStopsCleanly(first);
    // Asked again after the first server is gone: stopping one display must not take the other
    // with it.
    EXPECT_EQ(runCommand(second.env() + "xmodmap -pm").status, 0);
    peertest::expectStopsCleanly(second);
}

TEST(Launchers, SessionBusMonitorRecordsAMethodCallOnItsBus) {
    if (!SessionBusMonitor::available()) GTEST_SKIP() << "dbus-run-session or dbus-monitor is missing";
    SessionBusMonitor bus;
    ASSERT_TRUE(bus.start()) << bus.error();
    // rfind with position 0 can match only at the very start, so this tests for the prefix
    // "unix:".
    EXPECT_EQ(bus.address().rfind("unix:", 0), 0u) << bus.address();
    // The command's result is ignored. The name asked for need not have an owner, because what
    // counts is that the monitor sees the call, not how the bus answers it.
    runCommand("DBUS_SESSION_BUS_ADDRESS='" + bus.address() +
                                 "' dbus-send --session --type=method_call --dest=org.freedesktop.DBus "
                                 "/org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:'peer.check'");
    // The monitor reports from its own process, so the call may show up some time after dbus-send
    // has returned.
    ASSERT_TRUE(waitFor([&] { return !bus.methodCalls("GetNameOwner").empty(); }, 15));
    EXPECT_EQ(SessionBusMonitor::strings(bus.methodCalls("GetNameOwner").front()),
              std::vector<std::string>{"peer.check"});
}

TEST(Launchers, SippClientCallsSippServer) {
    Sipp server;
    ASSERT_TRUE(server.start()) << server.error();
    // The client is pointed at the port the server chose, so the server has to be started first.
    // It places three calls and then ends by itself.
    Sipp client({.scenario = "uac", .remote = "127.0.0.1:" + std::to_string(server.sipPort()), .calls = 3});
    ASSERT_TRUE(client.start()) << client.error();
    // SIPp exits with 0 only when its calls succeeded, so one status covers all three.
    EXPECT_EQ(client.waitForExit(30), 0) << client.log();
    peertest::expectStopsCleanly(server);
}

TEST(Launchers, BaresipRegistersAtTheRegistrar) {
    Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    Baresip phone({.user = "carol", .registrar = kamailio.registrar("udp"), .domain = kamailio.domain(),
                   .password = kamailio.password()});
    ASSERT_TRUE(phone.start()) << phone.error();
    // The phone's own start() is not taken as proof: the registrar's log must show the REGISTER
    // request arriving.
    EXPECT_TRUE(kamailio.waitForLog("REQ REGISTER", 5)) << kamailio.log();
    peertest::expectStopsCleanly(phone);
}

// A ring group's number rings every registered member at once; one that is
// not registered is skipped, and a group with none registered answers 480.
TEST(Launchers, KamailioRingsEveryRegisteredMemberOfARingGroup) {
    if (!Baresip::available()) GTEST_SKIP() << "baresip is not installed";
    Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    // Builds a phone for one user without starting it. Automatic answering is off so that members
    // keep ringing; if one picked up at once, the other might be cancelled before its incoming
    // call is logged.
    auto phone = [&](const std::string& user) {
        return std::make_unique<Baresip>(Baresip::Options{.user = user, .registrar = kamailio.registrar("udp"),
                                                          .domain = kamailio.domain(),
                                                          .password = kamailio.password(), .autoAnswer = false});
    };
    auto first = phone("7881000001"), second = phone("7881000002"), caller = phone("7881000009");
    for (auto* p : {first.get(), second.get(), caller.get()}) ASSERT_TRUE(p->start()) << p->error();
    // 7881000005 has no phone in this test and stands between the two registered members, so an
    // absent member must not end the walk through the list.
    ASSERT_TRUE(kamailio.setRingGroup("6001", {"7881000001", "7881000005", "7881000002"}));
    ASSERT_TRUE(kamailio.setRingGroup("6002", {"7881000005"}));

    EXPECT_TRUE(caller->command("dial", "sip:6001@" + kamailio.domain()));
    EXPECT_TRUE(first->waitForLog("Incoming call from", 15)) << first->log() << kamailio.log();
    EXPECT_TRUE(second->waitForLog("Incoming call from", 15)) << second->log() << kamailio.log();
    // Ends the first call before the second is dialled, so the 480 looked for below belongs to a
    // caller with no other call open.
    EXPECT_TRUE(caller->command("hangup"));

    EXPECT_TRUE(caller->command("dial", "sip:6002@" + kamailio.domain()));
    EXPECT_TRUE(caller->waitForLog("480", 15)) << caller->log() << kamailio.log();
}

TEST(Launchers, BaresipCallsOnCommand) {
    // The answering side is limited to one call, so it exits by itself once that call is over; its
    // exit code is read at the end.
    Sipp answering({.scenario = "uas", .calls = 1});
    ASSERT_TRUE(answering.start()) << answering.error();
    Baresip phone;
    ASSERT_TRUE(phone.start()) << phone.error();
    EXPECT_TRUE(phone.command("dial", answering.uri()));
    EXPECT_TRUE(phone.waitForLog("Call established", 15)) << phone.log();
    EXPECT_TRUE(phone.command("hangup"));
    EXPECT_EQ(answering.waitForExit(30), 0) << answering.log();
    // command() also reports refusal: a word baresip does not know must come back as false,
    // otherwise the successes above would mean little.
    EXPECT_FALSE(phone.command("no-such-command"));
    peertest::expectStopsCleanly(phone);
}

TEST(Launchers, RtspCameraDescribesItsStreams) {
    // Asserted, unlike the skips elsewhere: a machine without these GStreamer parts fails this
    // test.
    ASSERT_TRUE(RtspSource::available()) << "GStreamer's RTSP server or encoders are not installed";
    RtspSource h264;
    ASSERT_TRUE(h264.start()) << h264.error();
    EXPECT_NE(h264.sdp().find("H264/90000"), std::string::npos) << h264.sdp();
    // Started while the first camera still runs, so both hold their own port at the same time.
    RtspSource vp8({.codec = RtspSource::Codec::Vp8, .audio = true});
    ASSERT_TRUE(vp8.start()) << vp8.error();
    EXPECT_NE(vp8.sdp().find("VP8/90000"), std::string::npos) << vp8.sdp();
    EXPECT_NE(vp8.sdp().find("m=audio"), std::string::npos) << vp8.sdp();
    peertest::expectStopsCleanly(h264);
    peertest::expectStopsCleanly(vp8);
    // A camera given a port comes back on it after a stop.
    RtspSource again({.port = h264.port()});
    ASSERT_TRUE(again.start()) << again.error();
    EXPECT_EQ(again.url(), h264.url());
    peertest::expectStopsCleanly(again);
}

TEST(Launchers, LineProcessTalksInLinesOnDescriptorThree) {
    testsupport::LineProcess peer;
    // The shell writes its protocol lines to descriptor 3 and "noise" to standard output. That
    // keeps the two streams apart, and the loop echoes each line it reads from standard input back
    // on descriptor 3.
    ASSERT_TRUE(peer.start("sh", {"-c", "echo \"ready $GREETING\" >&3; echo noise; "
                                        "while read line; do echo \"got $line\" >&3; done"},
                           {"GREETING=hello"}))
        << peer.error();
    // Makes a predicate for an exact match. The text is captured by value because the returned
    // closure outlives the parameter it was made from.
    auto is = [](const std::string& text) { return [text](const std::string& l) { return l == text; }; };
    EXPECT_EQ(peer.waitForLine(is("ready hello"), 10), "ready hello");
    ASSERT_TRUE(peer.send("one"));
    ASSERT_TRUE(peer.send("two"));
    EXPECT_EQ(peer.waitForLine(is("got two"), 10), "got two");
    // lines() still holds the whole conversation: waiting for a line does not remove it, and "got
    // one", passed over while waiting for "got two", is there too.
    EXPECT_EQ(peer.lines(), (std::vector<std::string>{"ready hello", "got one", "got two"}));
    EXPECT_TRUE(peer.waitForLog("noise", 10)) << "standard output goes to the log";
    // A wait that runs out returns an empty string, here after 0.2 seconds.
    EXPECT_EQ(peer.waitForLine(is("never"), 0.2), "");
    peertest::expectStopsCleanly(peer);
}

namespace {

// The first datagram on a socket bound to `port`, empty when none came in time.
class RtpReceiver {
public:
    // Binds to loopback with port 0, lets the kernel choose, and reads the choice back into port_.
    // The socket exists from construction on, so datagrams that arrive before next() is called
    // queue in the kernel.
    RtpReceiver() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~RtpReceiver() { ::close(fd_); }
    uint16_t port() const { return port_; }
    // Waits at most the given time, converted to milliseconds (10 becomes 10000). Timeout, a poll
    // or recv error and a datagram without content all give an empty string, so a caller cannot
    // tell them apart.
    std::string next(double seconds) {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(seconds * 1000)) <= 0) return {};
        // Room for 2048 bytes; the rest of a longer datagram is dropped by recv(), which does no
        // harm when just the header is examined.
        char buffer[2048];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    }

private:
    int fd_;
    uint16_t port_ = 0;
};

}  // namespace

TEST(Launchers, FfmpegSendsRtpPictureAndTone) {
    // Both receivers are bound before a source starts, since each source needs its destination
    // port in its options.
    RtpReceiver pictures, tone;
    FfmpegSource::Options video;
    video.destinationPort = pictures.port();
    FfmpegSource videoSource(video);
    ASSERT_TRUE(videoSource.start()) << videoSource.error();
    EXPECT_NE(videoSource.sdp().find("H264/90000"), std::string::npos) << videoSource.sdp();
    const std::string packet = pictures.next(10);
    // Twelve bytes are the fixed part of an RTP header. The assertion also protects the indexing
    // below from an empty result after a timeout.
    ASSERT_GE(packet.size(), 12u);
    // The version sits in the top two bits: 0x80 >> 6 is 2. Without the cast a signed char would
    // hold -128 and shift to -2.
    EXPECT_EQ(static_cast<unsigned char>(packet[0]) >> 6, 2);  // RTP version 2
    // The mask removes the marker bit that shares this byte with the payload type: 0xe0 & 0x7f is
    // 96, the same as for an unmarked 0x60.
    EXPECT_EQ(static_cast<unsigned char>(packet[1]) & 0x7f, 96);

    FfmpegSource::Options audio = FfmpegSource::audioTone();
    audio.destinationPort = tone.port();
    FfmpegSource audioSource(audio);
    ASSERT_TRUE(audioSource.start()) << audioSource.error();
    const std::string sample = tone.next(10);
    ASSERT_GE(sample.size(), 12u);
    EXPECT_EQ(static_cast<unsigned char>(sample[1]) & 0x7f, 0);  // PCMU
    peertest::expectStopsCleanly(videoSource);
    peertest::expectStopsCleanly(audioSource);
}
