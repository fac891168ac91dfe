/*
 * Checks relaying through a coturn server that each test starts for itself. One test gives a
 * TurnClient a wrong password and expects the allocation to fail. The other runs a loopback call
 * in which only side A is given TURN settings, then judges the path from three sides: the recorded
 * tone, A's receive counter and the server's log.
 */
#include <gtest/gtest.h>

#include <thread>

#include "LoopbackCall.h"
#include "MediaTestHelpers.h"
#include "sipengine/media/TurnClient.h"
#include "testsupport/Coturn.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro::media;
using namespace std::chrono_literals;

TEST(TurnRelay, AllocationIsRefusedWithWrongCredentials)
{
    testsupport::TempDir dir;
    testsupport::Coturn turn;
    ASSERT_TRUE(turn.start()) << turn.error();
    std::string error;
    RtpSession session;
    ASSERT_TRUE(session.open("127.0.0.1", 0, 0, error)) << error;
    TurnClient client(session, NetAddress{turn.host(), turn.port()}, testsupport::Coturn::kUser, "wrong");
    client.install();
    EXPECT_FALSE(client.allocate(error, 1500));
    EXPECT_FALSE(client.relayed());
    session.stop();
}

TEST(TurnRelay, CallAudioFlowsThroughTheRelay)
{
    testsupport::TempDir dir;
    testsupport::Coturn turn;
    ASSERT_TRUE(turn.start()) << turn.error();
    std::string error;
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "tone.wav", 8000, 1000, 2.0, -10));

    CallAudioOptions relayed;
    relayed.turn = TurnSettings{{turn.host(), turn.port()}, testsupport::Coturn::kUser, testsupport::Coturn::kPassword};
    mediatest::LoopbackCall call;
    ASSERT_TRUE(call.start(dir / "tone.wav", dir / "b.wav", relayed, {}, "PCMA", error)) << error;
    const auto relay = call.callA->relayAddress();
    ASSERT_TRUE(relay);
    EXPECT_NE(relay->port, call.callA->localAddress().port);
    // A gives out only its relayed address, so B's packets must cross coturn.
    EXPECT_NE(call.offer.find("m=audio " + std::to_string(relay->port) + " "), std::string::npos) << call.offer;

    ASSERT_TRUE(mediatest::waitForRecorded(*call.recorder, 1.5));
    // Turns the sample count into seconds, so 24000 samples are 1.5 s. It is read before stop(),
    // which keeps anything written during shutdown from moving the window measured below.
    const double toneEnd = static_cast<double>(call.recorder->samplesWritten()) / 16000;
    // Taken while the call is still up, because stop() comes next and the stream is reached
    // through the call.
    const auto statsA = call.callA->stream()->stats();
    call.stop();
    const auto tone = mediatest::soxStat(dir / "b.wav", toneEnd - 0.8, 0.6);
    ASSERT_TRUE(tone.ok) << tone.output;
    EXPECT_NEAR(tone.roughFrequency, 1000, 20);
    EXPECT_GT(tone.rmsDbfs, -30);
    EXPECT_GT(statsA.rtp.received, 40u);  // B → relay → A

    const std::string log = turn.log();
    EXPECT_NE(log.find("ALLOCATE processed, success"), std::string::npos) << log;
    EXPECT_NE(log.find("CHANNEL_BIND processed, success"), std::string::npos) << log;
}
