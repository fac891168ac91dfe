/*
 * Checks the free functions that control an audio stream, first without a stream and then on a
 * running loopback call. The first test pins down the results for null or unsuitable arguments and
 * the process-wide settings, which it puts back itself. The second sends from one side and watches
 * the packet counts on the other, polling because the media runs on its own.
 */
#include <gtest/gtest.h>

#include <thread>

#include "LoopbackCall.h"
#include "MediaTestHelpers.h"
#include "platform/core/Log.h"
#include "sipengine/media/AudioStreamControls.h"
#include "sipengine/media/TonePort.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro::media;
using namespace std::chrono_literals;

TEST(AudioStreamControls, StoresStubsAndNullStreams)
{
    plat::log::Capture log;
    EXPECT_EQ(speex_aec_set_agc_level(3000), 0);
    EXPECT_FLOAT_EQ(speexEcAgcLevel(), 3000.0f);
    EXPECT_TRUE(log.contains("speex_aec_set_agc_level, level: 3000"));
    EXPECT_EQ(pjmedia_stream_get_pkt_lost_rate(nullptr), 70004);
    EXPECT_DOUBLE_EQ(pjmedia_stream_get_ave_pkt_lost_rate(nullptr), 70004.0);
    EXPECT_EQ(pjmedia_aud_stream_get_rcv_pkt_count(nullptr), 70004);
    EXPECT_EQ(pjmedia_stream_get_conf_port_type(), 0);
    EXPECT_EQ(PJ_Media_AI_SendFrame(nullptr, reinterpret_cast<const uint8_t*>("abcd"), 4), 0);
    EXPECT_EQ(pjmedia_stream_send_secondary(nullptr, {1, 2}), 70013);

    TonePort tone(16000);
    AudioFrame frame;
    frame.type = FrameType::Audio;
    // A tone port is a valid port but not a stream, so it gives 70013 and the frame is marked as
    // empty; a null port gives 70004.
    EXPECT_EQ(pjmedia_port_get_snd_frame(&tone, &frame), 70013);
    EXPECT_EQ(frame.type, FrameType::None);
    EXPECT_EQ(pjmedia_port_get_snd_frame(nullptr, &frame), 70004);

    int calls = 0;
    EXPECT_EQ(pjmedia_stream_set_data_cb(nullptr, [&](const int16_t*, size_t, uint64_t) { ++calls; }, nullptr), 0);
    ASSERT_TRUE(processCaptureHook());
    processCaptureHook()(nullptr, 0, 0);
    EXPECT_EQ(calls, 1);
    // The hook is process-wide and its lambda refers to the local counter, so it is removed before
    // the test returns.
    pjmedia_stream_set_data_cb(nullptr, nullptr, nullptr);
    pjmedia_stream_enable_audio_plc(0);
    EXPECT_EQ(audioPlcEnabled(), 0);
    pjmedia_stream_enable_audio_plc(1);
}

TEST(AudioStreamControls, RunningStreamFiguresAndExternalSends)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(mediatest::soxGenerateTone(dir / "tone.wav", 8000, 1000, 1.0));
    mediatest::LoopbackCall call;
    std::string error;
    ASSERT_TRUE(call.start(dir / "tone.wav", dir / "b.wav", {}, {}, "PCMA", error)) << error;
    AudioStream* a = call.callA->stream().get();
    AudioStream* b = call.callB->stream().get();
    EXPECT_TRUE(mediatest::waitUntil([&] { return pjmedia_aud_stream_get_rcv_pkt_count(b) > 5; }));
    EXPECT_EQ(pjmedia_stream_get_pkt_lost_rate(b), 0);  // loopback loses nothing
    EXPECT_EQ(pjmedia_stream_get_last_jb_frame_type(b), FrameType::Audio);

    // Camera audio stays off whatever is asked; nothing is sent for it.
    EXPECT_EQ(pjmedia_stream_switch_rtsp_audio(a, 1), 0);
    EXPECT_EQ(pjmedia_stream_put_encoded_frame_2(a, reinterpret_cast<const uint8_t*>("xx"), 2), 0);

    const uint64_t before = b->stats().rtp.received;
    EXPECT_EQ(pjmedia_stream_send_secondary(a, std::vector<uint8_t>(160, 0xd5)), 0);
    // An empty payload is accepted but sends nothing, so the counter below stands at 1 after two
    // calls.
    EXPECT_EQ(pjmedia_stream_send_secondary(a, {}), 0);
    EXPECT_EQ(a->secondaryPacketsSent(), 1u);
    pjmedia_stream_set_conf_port(a, 42);
    EXPECT_EQ(a->conferenceSlot(), 42);
    // Application audio of any size: at most one frame is taken.
    std::vector<uint8_t> big(100000, 0);
    EXPECT_EQ(PJ_Media_AI_SendFrame(a, big.data(), big.size()), 0);
    // The count was taken before the sends, so only packets that arrived afterwards satisfy this
    // wait.
    EXPECT_TRUE(mediatest::waitUntil([&] { return b->stats().rtp.received > before; }));
    call.stop();
}
