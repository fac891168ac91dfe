/*
 * Exercises Opus support from the SDP text down to the decoded samples. The rewriter tests convert
 * rtpmap lines between the two-channel wire form and the one-channel form used inside, and one of
 * them carries a rewritten offer on through parsing and codec choice. The codec tests open an
 * OpusCodec with the factory's defaults plus optional remote parameters, then read back the
 * encoder settings or pass packets through parse() and decode(). Where exact samples matter,
 * libopus is called directly to build the packet and to supply the reference.
 */
#include <gtest/gtest.h>
#include <opus/opus.h>

#include "MediaTestHelpers.h"
#include "sipengine/media/AudioSdp.h"
#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/OpusCodec.h"
#include "sipengine/media/OpusSdpRewriter.h"

using namespace lumoro::media;

namespace {

// The remote parameters replace encoderFmtp alone and the rest stays at the factory's defaults, so
// two codecs opened through here can differ only by what the remote side asked for.
CodecParams opusParams(FormatParams remote = {})
{
    OpusCodecFactory factory;
    CodecParams params = factory.defaultParams({"opus", 48000, 1, kOpusPayloadType});
    params.encoderFmtp = std::move(remote);
    return params;
}

}  // namespace

TEST(OpusOffer, UsesPayloadType113AndTheWireRtpmap)
{
    auto registry = CodecRegistry::withBuiltins();
    AudioSection section;
    section.port = 4000;
    section.connection = "127.0.0.1";
    section.codecs = localSdpCodecs(*registry, 101);
    std::string sdp = writeAudioSection(section);
    ASSERT_NE(sdp.find(" 113"), std::string::npos) << sdp;
    // Opus is announced as 48000/2 on the wire whatever the stream really carries, so the section
    // text has to pass through the rewriter before it can be sent.
    ASSERT_TRUE(OpusSdpRewriter().rewriteOutgoing("application/sdp", sdp));
    EXPECT_NE(sdp.find("a=rtpmap:113 opus/48000/2\r\n"), std::string::npos) << sdp;
    EXPECT_NE(sdp.find("a=fmtp:113 useinbandfec=1"), std::string::npos) << sdp;
}

TEST(OpusSdpRewriter, IncomingFormsFollowTheRewriteRate)
{
    // The result for 8000 has a space before the line end, which keeps its length: "opus/48000/2"
    // is 12 characters, and so is "opus/8000/1" with the space. A rate Opus cannot run, 96000
    // here, comes out as 48000.
    struct Case {
        int rate;
        std::string in;
        std::string out;
    } cases[] = {
        {48000, "a=rtpmap:113 OPUS/48000/2\r\n", "a=rtpmap:113 opus/48000/1\r\n"},
        {16000, "a=rtpmap:113 opus/48000/2\r\n", "a=rtpmap:113 opus/16000/1\r\n"},
        {8000, "a=rtpmap:113 opus/48000/2\r\n", "a=rtpmap:113 opus/8000/1 \r\n"},
        {96000, "a=rtpmap:113 opus/48000/2\r\n", "a=rtpmap:113 opus/48000/1\r\n"},
        // only the first occurrence changes
        {48000, "a=rtpmap:113 opus/48000/2\r\na=rtpmap:114 opus/48000/2\r\n",
         "a=rtpmap:113 opus/48000/1\r\na=rtpmap:114 opus/48000/2\r\n"},
    };
    for (const auto& c : cases) {
        std::string body = c.in;
        // The subtype is in capitals on purpose: content types compare without regard to case.
        EXPECT_TRUE(OpusSdpRewriter(c.rate).rewriteIncoming("application/SDP", body));
        EXPECT_EQ(body, c.out) << c.rate;
    }
    // A body of another type is refused and must come back untouched, even though it holds a line
    // that would otherwise match.
    std::string text = "a=rtpmap:113 opus/48000/2\r\n";
    EXPECT_FALSE(OpusSdpRewriter().rewriteIncoming("text/plain", text));
    EXPECT_EQ(text, "a=rtpmap:113 opus/48000/2\r\n");
}

TEST(OpusSdpRewriter, OutgoingRewritesOnlyTheFirstAudioOpusRtpmap)
{
    // The video section comes first and holds the very same rtpmap line, so a plain search from
    // the top of the body would change the wrong one. Payload type 114 shows that a second Opus
    // line in the audio section is left as it was.
    std::string body =
        "v=0\r\nm=video 5000 RTP/AVP 113\r\na=rtpmap:113 opus/48000/1\r\n"
        "m=audio 4000 RTP/AVP 113 114\r\na=rtpmap:113 opus/48000/1\r\na=rtpmap:114 opus/16000/1\r\n";
    ASSERT_TRUE(OpusSdpRewriter().rewriteOutgoing("application/sdp", body));
    EXPECT_NE(body.find("m=video 5000 RTP/AVP 113\r\na=rtpmap:113 opus/48000/1\r\n"), std::string::npos);
    EXPECT_NE(body.find("m=audio 4000 RTP/AVP 113 114\r\na=rtpmap:113 opus/48000/2\r\na=rtpmap:114 opus/16000/1\r\n"),
              std::string::npos)
        << body;
    std::string noOpus = "m=audio 4000 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\n";
    EXPECT_FALSE(OpusSdpRewriter().rewriteOutgoing("application/sdp", noOpus));
}

TEST(OpusSdpRewriter, UpperCaseRemoteOfferNegotiatesOpus)
{
    auto registry = CodecRegistry::withBuiltins();
    std::string offer = "v=0\r\nc=IN IP4 127.0.0.1\r\nm=audio 4000 RTP/AVP 113\r\na=rtpmap:113 OPUS/48000/2\r\n";
    // Rewriting has to come before parsing: it turns OPUS/48000/2 into the one-channel form, which
    // is why the codec chosen below has a single channel.
    OpusSdpRewriter().rewriteIncoming("application/sdp", offer);
    auto section = parseAudioSection(offer);
    ASSERT_TRUE(section);
    auto chosen = chooseCodec(*registry, *section);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->payloadType, 113);
    EXPECT_EQ(chosen->clockRate, 48000u);
    EXPECT_EQ(chosen->channels, 1u);
}

TEST(OpusFactory, RefusesClockRatesOpusCannotRun)
{
    OpusCodecFactory factory;
    // These five are the sampling rates libopus accepts. The capitals check that the encoding name
    // matches in either case.
    for (unsigned rate : {8000u, 12000u, 16000u, 24000u, 48000u}) EXPECT_EQ(factory.testAlloc({"OPUS", rate, 1, 113}), kSuccess);
    EXPECT_EQ(factory.testAlloc({"opus", 44100, 1, 113}), kCodecUnsupported);
    EXPECT_EQ(factory.testAlloc({"speex", 48000, 1, 113}), kCodecUnsupported);
    const auto codecs = factory.enumerate();
    ASSERT_EQ(codecs.size(), 1u);
    EXPECT_EQ(codecs[0].payloadType, 113);
    EXPECT_EQ(codecs[0].channels, 1u);
}

TEST(OpusCodec, RemoteFormatParametersFollowTheBitRateAndBandwidthRules)
{
    // Bit rates of 5000 and 600000 lie outside the 6000 to 510000 range that Opus allows for this
    // parameter, so they are ignored rather than clamped. A playback rate limits the bandwidth to
    // half its value: 16000 gives wideband (8 kHz) and 8000 gives narrowband (4 kHz), while 96000
    // sets no limit below fullband.
    struct Case {
        FormatParams fmtp;
        int bitrate;  // OPUS_AUTO: left at the encoder's own choice
        int bandwidth;
    } cases[] = {
        {{{"maxaveragebitrate", "5000"}}, OPUS_AUTO, OPUS_BANDWIDTH_FULLBAND},
        {{{"MaxAverageBitrate", "64000"}}, 64000, OPUS_BANDWIDTH_FULLBAND},
        {{{"maxaveragebitrate", "600000"}}, OPUS_AUTO, OPUS_BANDWIDTH_FULLBAND},
        {{{"maxplaybackrate", "96000"}}, OPUS_AUTO, OPUS_BANDWIDTH_FULLBAND},
        {{{"maxplaybackrate", "16000"}}, OPUS_AUTO, OPUS_BANDWIDTH_WIDEBAND},
        {{{"maxplaybackrate", "8000"}}, OPUS_AUTO, OPUS_BANDWIDTH_NARROWBAND},
    };
    // The automatic bit rate is read from a codec opened without remote parameters, so the table
    // needs no fixed number for it.
    OpusCodec plain;
    ASSERT_EQ(plain.open(opusParams()), kSuccess);
    const int automatic = plain.encoderSettings().bitrate;
    for (const auto& c : cases) {
        OpusCodec codec;
        ASSERT_EQ(codec.open(opusParams(c.fmtp)), kSuccess);
        const auto settings = codec.encoderSettings();
        EXPECT_EQ(settings.bitrate, c.bitrate == OPUS_AUTO ? automatic : c.bitrate) << c.fmtp[0].first << "=" << c.fmtp[0].second;
        EXPECT_EQ(settings.maxBandwidth, c.bandwidth) << c.fmtp[0].second;
    }
    OpusCodec codec;
    // A remote useinbandfec=0 does not switch error correction off; the encoder keeps its own
    // settings.
    ASSERT_EQ(codec.open(opusParams({{"useinbandfec", "0"}})), kSuccess);
    EXPECT_TRUE(codec.encoderSettings().inbandFec);
    EXPECT_EQ(codec.encoderSettings().packetLossPercent, 30);
    EXPECT_EQ(codec.encoderSettings().complexity, 2);
}

TEST(OpusCodec, PacketOfThreeFramesIsDecodedOnce)
{
    // Build one packet holding three 20 ms frames with libopus's repacketizer.
    OpusCodec encoder;
    ASSERT_EQ(encoder.open(opusParams()), kSuccess);
    std::vector<std::vector<uint8_t>> packets;
    for (int i = 0; i < 3; ++i) {
        // 960 samples are 20 ms at 48000 Hz. The frames carry 440, 880 and 1320 Hz, so mixing them
        // up would show in the sample comparison below.
        AudioFrame pcm{FrameType::Audio, mediatest::bytesOf(mediatest::sine(48000, 440 * (i + 1), 960, 8000, 960 * i)), 0, 0};
        AudioFrame out;
        ASSERT_EQ(encoder.encode(pcm, 1500, out), kSuccess);
        packets.push_back(out.bytes);
    }
    OpusRepacketizer* rp = opus_repacketizer_create();
    // The repacketizer keeps pointers into these buffers instead of copying them, so packets must
    // stay alive and unchanged until opus_repacketizer_out() has run.
    for (auto& p : packets) ASSERT_EQ(opus_repacketizer_cat(rp, p.data(), static_cast<opus_int32>(p.size())), OPUS_OK);
    std::vector<uint8_t> joined(4000);
    const int size = opus_repacketizer_out(rp, joined.data(), static_cast<opus_int32>(joined.size()));
    opus_repacketizer_destroy(rp);
    ASSERT_GT(size, 0);
    joined.resize(size);

    OpusCodec decoder;
    ASSERT_EQ(decoder.open(opusParams()), kSuccess);
    std::vector<AudioFrame> frames;
    ASSERT_EQ(decoder.parse(joined, 96000, 8, frames), kSuccess);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].timestamp, 96000u + 960u);
    EXPECT_EQ(frames[2].timestamp, 96000u + 1920u);

    // The reference: the whole packet decoded by libopus in one go.
    OpusDecoder* reference = opus_decoder_create(48000, 1, nullptr);
    // 5760 samples are 120 ms, the longest an Opus packet can last; this one fills 3 * 960 = 2880
    // of them.
    std::vector<int16_t> whole(5760);
    ASSERT_EQ(opus_decode(reference, joined.data(), size, whole.data(), 5760, 0), 2880);
    opus_decoder_destroy(reference);

    AudioFrame pcm;
    ASSERT_EQ(decoder.decode(frames[0], 1920, pcm), kSuccess);
    // Frame 1 is skipped on purpose. Its neighbour must still match the reference, which holds
    // only if the packet is decoded as a whole and its frames are handed out by position.
    ASSERT_EQ(decoder.decode(frames[2], 1920, pcm), kSuccess);
    ASSERT_EQ(pcm.bytes.size(), 1920u);
    // Frame 2 starts after two frames of 960 samples at 2 bytes each, so at byte 3840.
    EXPECT_EQ(0, std::memcmp(pcm.bytes.data(), reinterpret_cast<const uint8_t*>(whole.data()) + 3840, 1920));
    ASSERT_EQ(decoder.decode(frames[1], 1920, pcm), kSuccess);
    // An Opus decoder carries state from packet to packet, so running this packet again for each
    // frame would disturb the sound that follows.
    EXPECT_EQ(decoder.packetDecodes(), 1);
    // A frame needs 1920 bytes, so room for 100 is refused.
    EXPECT_EQ(decoder.decode(frames[1], 100, pcm), kTooSmall);
}

TEST(OpusCodec, BrokenPacketsAreRefusedAndConcealmentProducesAudio)
{
    OpusCodec codec;
    ASSERT_EQ(codec.open(opusParams()), kSuccess);
    std::vector<AudioFrame> frames;
    // TOC code 3 without its frame-count byte cannot be read at all.
    EXPECT_EQ(codec.parse({0x03}, 0, 8, frames), kCodecBadBitstream);
    EXPECT_TRUE(frames.empty());
    // A readable header that counts no frames still yields one.
    EXPECT_EQ(codec.parse({0x03, 0x00}, 0, 8, frames), kSuccess);
    EXPECT_EQ(frames.size(), 1u);
    AudioFrame bad{FrameType::Audio, {0x03, 0x00}, 0, 0x12345600};
    AudioFrame pcm;
    EXPECT_EQ(codec.decode(bad, 1920, pcm), kCodecFailed);
    EXPECT_EQ(pcm.type, FrameType::None);
    // Concealment needs no packet: right after the failed decode it still fills the 1920 bytes
    // asked for, which is 20 ms of sound.
    ASSERT_EQ(codec.recover(1920, pcm), kSuccess);
    EXPECT_EQ(pcm.bytes.size(), 1920u);
}

TEST(OpusCodec, ErrorCodesMapToMediaStatuses)
{
    // An internal error and a failed allocation share 220081, so a status cannot be mapped back to
    // one Opus error. -99 is not a libopus code and shows the fallback for unknown values.
    const std::pair<int, int> table[] = {{OPUS_BAD_ARG, 70004},        {OPUS_BUFFER_TOO_SMALL, 220083},
                                         {OPUS_INTERNAL_ERROR, 220081}, {OPUS_INVALID_PACKET, 220087},
                                         {OPUS_UNIMPLEMENTED, 70012},   {OPUS_INVALID_STATE, 70013},
                                         {OPUS_ALLOC_FAIL, 220081},     {-99, 220001}};
    for (auto [opus, status] : table) EXPECT_EQ(opusErrorToStatus(opus), status) << opus;
}
