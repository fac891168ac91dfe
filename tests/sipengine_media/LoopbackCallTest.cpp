/*
 * Places real calls over loopback and judges them by what arrives at B. The parameterized test
 * records a tone and then silence, and measures both stretches of the file with sox, once for each
 * mix of codec, SRTP and ICE. The other tests cover a refused offer, DTMF digits and control
 * reports under SRTP. Media runs in real time, so they wait for a condition before checking
 * results.
 */
#include <gtest/gtest.h>

#include <thread>

#include "LoopbackCall.h"
#include "MediaTestHelpers.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro::media;
using namespace std::chrono_literals;

namespace {

struct CallCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* codec;
    bool srtp;
    bool ice;
};

class LoopbackCallTest : public ::testing::TestWithParam<CallCase> {};

// Plays a 1 kHz tone A → B for a while, then takes A's player off the call
// and checks B's recording: the tone first, silence after.
void checkToneThenSilence(mediatest::LoopbackCall& call, const std::filesystem::path& recording)
{
    // A failed ASSERT here returns from this helper only, not from the test that called it.
    ASSERT_TRUE(mediatest::waitForRecorded(*call.recorder, 1.5));
    // Converts samples to seconds, 24000 being 1.5 s. The divisor has to match the rate of B's
    // bridge, at which the recorder was created.
    const double toneEnd = static_cast<double>(call.recorder->samplesWritten()) / 16000;
    // Only the player's link is cut. The call stays up, so the recording goes on growing with
    // silence.
    call.a.bridge().disconnect(call.playerSlot, call.callA->slot());
    ASSERT_TRUE(mediatest::waitForRecorded(*call.recorder, toneEnd + 1.0));
    const double end = static_cast<double>(call.recorder->samplesWritten()) / 16000;
    const auto stats = call.callB->stream()->stats();
    call.stop();

    // The arguments are start and length. With toneEnd at 1.5 this measures 0.7 to 1.3 s, clear of
    // both the start-up and the cut.
    const auto tone = mediatest::soxStat(recording, toneEnd - 0.8, 0.6);
    ASSERT_TRUE(tone.ok) << tone.output;
    EXPECT_NEAR(tone.roughFrequency, 1000, 20) << tone.output;
    EXPECT_GT(tone.rmsDbfs, -30) << tone.output;
    // Past the jitter buffer's delay the recording is silent.
    const auto silence = mediatest::soxStat(recording, toneEnd + 0.5, end - toneEnd - 0.6);
    ASSERT_TRUE(silence.ok) << silence.output;
    EXPECT_LT(silence.maxAmplitude, 0.01) << silence.output;
    EXPECT_GT(stats.rtp.received, 90u);
    EXPECT_EQ(stats.rtp.malformed, 0u);
}

}  // namespace

TEST_P(LoopbackCallTest, ToneReachesThePeerAndStopsWhenDisconnected)
{
    const CallCase& c = GetParam();
    testsupport::TempDir dir;
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "tone.wav", 8000, 1000, 2.0, -10));
    CallAudioOptions options;
    options.srtp = c.srtp;
    options.ice = c.ice;
    mediatest::LoopbackCall call;
    std::string error;
    ASSERT_TRUE(call.start(dir / "tone.wav", dir / "b.wav", options, options, c.codec, error)) << error;
    // "RTP/AVP" is not contained in "RTP/SAVP", so neither search can match the other profile.
    EXPECT_NE(call.answer.find(c.srtp ? "RTP/SAVP" : "RTP/AVP"), std::string::npos) << call.answer;
    // Comparing with c.ice checks both ways: the attribute must be there with ICE and absent
    // without it.
    EXPECT_EQ(call.answer.find("a=ice-ufrag:") != std::string::npos, c.ice) << call.answer;
    EXPECT_EQ(call.callB->transport(), c.ice ? MediaTransportKind::Ice : MediaTransportKind::Udp);
    checkToneThenSilence(call, dir / "b.wav");
}

INSTANTIATE_TEST_SUITE_P(Media, LoopbackCallTest,
                         ::testing::Values(CallCase{"pcma", "PCMA", false, false}, CallCase{"opus", "opus", false, false},
                                           CallCase{"g722", "G722", false, false}, CallCase{"srtp", "PCMA", true, false},
                                           CallCase{"ice", "PCMA", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoopbackCall, AnswerRefusesAnOfferWithoutCommonCodec)
{
    MediaEndpoint endpoint;
    std::string error;
    ASSERT_TRUE(endpoint.start({}, error)) << error;
    CallAudio call(endpoint, {});
    ASSERT_TRUE(call.open(error)) << error;
    int status = 0;
    // The hand-written offer has iLBC as its only codec, which the built-in registry does not
    // have. 415 is SIP's Unsupported Media Type.
    const auto answer = call.localSection(
        mediatest::sessionSdp("m=audio 4000 RTP/AVP 102\r\na=rtpmap:102 iLBC/8000\r\n"), "sendrecv", status);
    EXPECT_EQ(status, 415);
    EXPECT_TRUE(answer.empty());
}

TEST(LoopbackCall, DtmfDigitsArriveOnce)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "tone.wav", 8000, 1000, 1.0));
    mediatest::LoopbackCall call;
    std::string error;
    ASSERT_TRUE(call.start(dir / "tone.wav", dir / "b.wav", {}, {}, "PCMA", error)) << error;
    // Guards `digits`, which the handler may change on another thread while the test polls it.
    std::mutex mutex;
    std::string digits;
    // Set before anything is sent, so that the first digit cannot be missed.
    call.callB->stream()->setDtmfHandler([&](char d) {
        std::lock_guard lock(mutex);
        digits += d;
    });
    ASSERT_TRUE(call.callA->stream()->sendDtmf("1#"));
    EXPECT_FALSE(call.callA->stream()->sendDtmf("x"));
    // Waits for two or more, not exactly two, so a surplus digit ends the wait and then fails the
    // comparison below.
    EXPECT_TRUE(mediatest::waitUntil([&] {
        std::lock_guard lock(mutex);
        return digits.size() >= 2;
    }));
    // The end of a digit is sent three times: a repeat taken as a digit
    // would come within the next packets.
    std::this_thread::sleep_for(200ms);
    call.stop();
    // Read without the mutex, which relies on stop() having ended the handler's calls. It also
    // shows that the refused "x" sent nothing.
    EXPECT_EQ(digits, "1#");
}

TEST(LoopbackCall, SrtpProtectsTheReportsToo)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "tone.wav", 8000, 1000, 1.0));
    CallAudioOptions options;
    options.srtp = true;
    mediatest::LoopbackCall call;
    std::string error;
    ASSERT_TRUE(call.start(dir / "tone.wav", dir / "b.wav", options, options, "PCMA", error)) << error;
    // Shortens the gap between A's reports so that the three needed below take about 0.3 s.
    call.callA->stream()->rtp().setRtcpInterval(100ms);
    // EXPECT, not ASSERT, lets a timeout still reach stop() and the checks after it.
    EXPECT_TRUE(mediatest::waitUntil([&] { return call.callB->stream()->stats().rtp.rtcpReceived > 2; }));
    const auto stats = call.callB->stream()->stats().rtp;
    call.stop();
    EXPECT_GT(stats.rtcpReceived, 2u);
    EXPECT_EQ(stats.malformed, 0u);
}
