/*
 * Runs the codec registry and the jitter buffer directly, with no network or audio device. A tone
 * goes through an encoder and decoder pair for each listed codec, and priorities are checked
 * through the enabled list they produce. The jitter buffer tests model time by call order: put()
 * is a frame arriving and get() is a turn to play. Frames carry their own number as payload, so
 * the output shows which one was played.
 */
#include <gtest/gtest.h>

#include "MediaTestHelpers.h"
#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/JitterBuffer.h"
#include "sipengine/media/MediaPort.h"

using namespace lumoro::media;

TEST(CodecRegistry, EveryBuiltinCodecCarriesATone)
{
    auto registry = CodecRegistry::withBuiltins();
    const CodecInfo codecs[] = {{"PCMA", 8000, 1, 8},    {"PCMU", 8000, 1, 0},    {"GSM", 8000, 1, 3},
                                {"G722", 8000, 1, 9},    {"speex", 8000, 1, 99},  {"speex", 16000, 1, 98},
                                {"speex", 32000, 1, 100}, {"opus", 48000, 1, 113}};
    for (const auto& info : codecs) {
        // Names the codec in failure messages. A failed ASSERT leaves the whole test, so the
        // codecs after it in the table are not tried.
        SCOPED_TRACE(info.encodingName + "/" + std::to_string(info.clockRate));
        auto encoder = registry->create(info);
        auto decoder = registry->create(info);
        ASSERT_TRUE(encoder && decoder);
        const CodecParams params = registry->defaultParams(info);
        ASSERT_EQ(encoder->open(params), kSuccess);
        ASSERT_EQ(decoder->open(params), kSuccess);
        // The PCM rate comes from the encoder, not from info.clockRate, because the two can
        // differ: G722 is announced with an RTP clock of 8000 but carries 16 kHz audio.
        const unsigned rate = encoder->pcmRate();
        PcmBuffer decoded;
        for (int frame = 0; frame < 25; ++frame) {
            // The last argument moves the start on by whole frames, so the tone continues across
            // frame edges. With 160 samples a frame, frame 2 would start at sample 320.
            const auto pcm = mediatest::sine(rate, 1000, encoder->samplesPerFrame(), 8000, frame * encoder->samplesPerFrame());
            AudioFrame in{FrameType::Audio, mediatest::bytesOf(pcm), 0, 0}, packet, out;
            ASSERT_EQ(encoder->encode(in, 1500, packet), kSuccess);
            ASSERT_FALSE(packet.bytes.empty());
            ASSERT_EQ(decoder->decode(packet, 8000, out), kSuccess);
            // Samples are 16 bits wide, hence two bytes for each.
            ASSERT_EQ(out.bytes.size(), encoder->samplesPerFrame() * 2u);
            if (frame >= 5) {  // past the codecs' start-up delay
                auto samples = mediatest::samplesOf(out.bytes);
                decoded.insert(decoded.end(), samples.begin(), samples.end());
            }
        }
        EXPECT_NEAR(mediatest::zeroCrossingFrequency(decoded, rate), 1000, 40);
        // Zero crossings say nothing about loudness, so a nearly silent tone would pass the
        // frequency check alone.
        EXPECT_GT(frameEnergy(decoded), 2000u);
    }
}

TEST(CodecRegistry, PrioritiesOrderAndDisableCodecs)
{
    auto registry = CodecRegistry::withBuiltins();
    EXPECT_EQ(registry->setPriority("PCMA", 250), 1);
    // The return value is the number of codecs matched by the prefix: speex is registered at 8000,
    // 16000 and 32000 Hz, so one call disables three entries.
    EXPECT_EQ(registry->setPriority("speex", 0), 3);
    EXPECT_EQ(registry->setPriority("opus/48000", 200), 1);
    const auto enabled = registry->enabledCodecs();
    // Must stop the test on failure, since the next checks index the first two entries.
    ASSERT_GE(enabled.size(), 2u);
    EXPECT_EQ(enabled[0].id, "PCMA/8000/1");
    EXPECT_EQ(enabled[1].id, "opus/48000/1");
    for (const auto& codec : enabled) EXPECT_NE(codec.info.encodingName, "speex");
    EXPECT_EQ(registry->setPriority("iLBC", 100), 0);
    int status = 0;
    EXPECT_EQ(registry->create({"iLBC", 8000, 1, 102}, &status), nullptr);
    EXPECT_EQ(status, kCodecUnsupported);
}

namespace {

// The payload is the index modulo 256, so 256 is tagged 0. Tests running past 255 must compare
// tags with the same wrap-around.
AudioFrame tagged(int64_t index)
{
    AudioFrame frame;
    frame.type = FrameType::Audio;
    frame.bytes = {static_cast<uint8_t>(index)};
    return frame;
}

// Takes exactly `gets` turns and writes each as a word: the frame's tag, "lost" for a gap, or
// "wait" while the buffer is still filling.
std::vector<std::string> drain(JitterBuffer& jb, int gets)
{
    std::vector<std::string> out;
    for (int i = 0; i < gets; ++i) {
        AudioFrame frame;
        switch (jb.get(frame)) {
        case JitterResult::Frame: out.push_back(std::to_string(frame.bytes[0])); break;
        case JitterResult::Lost: out.push_back("lost"); break;
        case JitterResult::Buffering: out.push_back("wait"); break;
        }
    }
    return out;
}

}  // namespace

TEST(JitterBuffer, PrefetchesReordersAndReportsLoss)
{
    // The fourth value is the initial prefetch in milliseconds: 60 ms at 20 ms a frame makes three
    // frames.
    JitterBuffer jb({20, 20, 180, 60, 380});
    using V = std::vector<std::string>;
    EXPECT_EQ(drain(jb, 1), V{"wait"});
    jb.put(11, tagged(11));
    jb.put(10, tagged(10));  // arrives late, but before its turn
    EXPECT_EQ(drain(jb, 1), V{"wait"});  // 2 of 3 prefetch frames
    jb.put(13, tagged(13));              // 12 is lost
    jb.put(14, tagged(14));
    // Four frames are now held, so playback starts at the lowest index. The extra parentheses keep
    // the macro from splitting the list at its commas.
    EXPECT_EQ(drain(jb, 5), (V{"10", "11", "lost", "13", "14"}));
    jb.put(12, tagged(12));  // too late now
    jb.put(15, tagged(15));
    jb.put(15, tagged(15));
    EXPECT_EQ(drain(jb, 1), V{"15"});
    const auto stats = jb.stats();
    EXPECT_EQ(stats.late, 1u);
    EXPECT_EQ(stats.duplicates, 1u);
    EXPECT_EQ(stats.lost, 1u);
}

TEST(JitterBuffer, NeverHoldsMoreThanItsLimitAndResyncsAfterAJump)
{
    // The last value limits the buffer: 380 ms at 20 ms a frame is 19 frames. Of the indexes 0 to
    // 99 the newest 19 stay, so the first one played is 81.
    JitterBuffer jb({20, 20, 180, 20, 380});
    for (int i = 0; i < 100; ++i) jb.put(i, tagged(i));
    EXPECT_LE(jb.stats().bufferedFrames, 19u);
    EXPECT_GT(jb.stats().discarded, 0u);
    AudioFrame frame;
    ASSERT_EQ(jb.get(frame), JitterResult::Frame);
    EXPECT_EQ(frame.bytes[0], 100 - 19);
    // The sender restarted far away: start over rather than conceal forever.
    jb.put(100000, tagged(7));
    ASSERT_EQ(jb.get(frame), JitterResult::Frame);
    EXPECT_EQ(frame.bytes[0], 7);
}

TEST(JitterBuffer, PrefetchGrowsWithBurstsWithinItsLimits)
{
    JitterBuffer jb({20, 20, 180, 20, 380});
    int64_t next = 0;
    // Packets arrive in bursts of 6 every 6 frame times.
    for (int tick = 0; tick < 300; ++tick) {
        if (tick % 6 == 0) {
            // The comma operator finishes the put before `next` moves on, so index and tag agree.
            for (int i = 0; i < 6; ++i) jb.put(next, tagged(next)), ++next;
        }
        AudioFrame frame;
        jb.get(frame);
    }
    const auto stats = jb.stats();
    // A burst has to last for six turns, which sets the lower bound. The upper one is the 180 ms
    // limit, or nine frames.
    EXPECT_GE(stats.prefetchFrames, 6u);
    EXPECT_LE(stats.prefetchFrames, 9u);
}

// Steady streams, each a repeated pattern of how many frames arrive before
// a turn: the start-up prefetch drains until the tightest turn of a second
// finds its own frame and one spare waiting, and no turn is lost on the way.
TEST(JitterBuffer, ASteadyStreamDrainsTheStartUpPrefetchToOneSpareFrame)
{
    struct Case {
        unsigned initialPrefetchMs;
        std::string arrivals;  // frames put before each turn, repeated
        int startBehind;       // frames in after the one played, at the most: at the start
        int settledBehind;     // and once settled
    };
    // In the third case five frames are needed but they come in pairs, so playback starts on turn
    // 4 with frames 0 to 5 in: frame 0 is then five behind.
    for (const Case& c : {Case{60, "1", 2, 1}, Case{100, "1", 4, 1}, Case{100, "20", 5, 2},
                          Case{60, "1111102", 2, 2}}) {
        SCOPED_TRACE("prefetch " + std::to_string(c.initialPrefetchMs) + " ms, arrivals " + c.arrivals);
        JitterBuffer jb({20, 20, 180, c.initialPrefetchMs, 380});
        int64_t next = 0;
        std::vector<int> behind;
        for (int turn = 0; turn < 500; ++turn) {
            for (int i = 0; i < c.arrivals[size_t(turn) % c.arrivals.size()] - '0'; ++i, ++next) jb.put(next, tagged(next));
            AudioFrame frame;
            const JitterResult result = jb.get(frame);
            ASSERT_NE(result, JitterResult::Lost) << "turn " << turn;
            // Subtracting in uint8_t undoes the wrap of the tags: with 256 newest (tag 0) and 255
            // played, 0 - 255 gives 1.
            if (result == JitterResult::Frame) behind.push_back(uint8_t(uint8_t(next - 1) - frame.bytes[0]));
        }
        // Also guarantees that the windows of 10 and 100 entries below lie inside the vector.
        ASSERT_GT(behind.size(), 400u);
        EXPECT_EQ(*std::max_element(behind.begin(), behind.begin() + 10), c.startBehind);
        EXPECT_EQ(*std::max_element(behind.end() - 100, behind.end()), c.settledBehind);
    }
}
