// The codec wrapper's gate, hooks, size handling and events.

#include <gtest/gtest.h>

#include "VideoTestHelpers.h"
#include "sipengine/video/H264Codec.h"
#include "sipengine/video/H264Nal.h"

using namespace lumoro::video;

namespace {

// Feeds encoded test pictures to H264Codec and checks the status, the DecodeOutput fields, the
// events and the hooks that result. Decoding joins an opened decoder, one destination buffer and a
// log of events; its decode() reaches the codec through decodeReassembled, and each call reuses
// the same buffer. The tests run their steps in a set order, because the codec remembers the
// picture size and the parameter sets between calls. The last test installs hardware hooks through
// a free function, outside the codec object, and takes them out before it returns.
struct Decoding {
    H264Codec codec;
    // Room for the largest picture the tests expect: 1920 * 1080 * 3 / 2 = 3110400 bytes.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4000000);
    std::vector<DecoderEvent> events;

    Decoding()
    {
        std::string error;
        EXPECT_TRUE(codec.openDecoder(1280, 720, error)) << error;
        // The handler captures this, so a Decoding must stay where it was built; a copy or move
        // would leave the codec writing to the old object's events. Whatever openDecoder reported
        // earlier is not in the log.
        codec.setEventHandler([this](const DecoderEvent& e) { events.push_back(e); });
    }
    // The type goes in as the kind of frame asked for and comes back in result as what was
    // delivered. Capacity 0 stands for the whole buffer; another value only makes the codec
    // believe the buffer is smaller.
    int decode(const EncodedPicture& picture, int type, DecodeOutput* result = nullptr, size_t capacity = 0)
    {
        DecodeOutput out;
        out.buffer = buffer.data();
        out.capacity = capacity ? capacity : buffer.size();
        out.type = type;
        const int status = codec.decodeReassembled(picture.annexB.data(), picture.annexB.size(), kFrameVideo, out);
        if (result) *result = out;
        return status;
    }
    // Searches from the newest event backwards. Without a format event it falls back to the first
    // event, so the list must not be empty; the callers assert formatEvents() first.
    const DecoderEvent& lastFormatEvent() const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == DecoderEvent::Kind::FormatChanged) return *it;
        return events.front();
    }
    size_t formatEvents() const
    {
        size_t n = 0;
        for (const auto& e : events) n += e.kind == DecoderEvent::Kind::FormatChanged;
        return n;
    }
};

}  // namespace

TEST(CodecWrapper, KeyFrameGateByFrameType)
{
    const auto stream = videotest::encodedPattern(1280, 720, 3);
    ASSERT_GE(stream.size(), 2u);
    // The gate cases below depend on these exact opening bytes: a four-byte start code, then 0x67
    // at index 4, which is an SPS (type 7) with reference indicator 3.
    ASSERT_EQ(h264::startCodeLength(stream[0].annexB.data(), stream[0].annexB.size()), 4u);
    ASSERT_EQ(stream[0].annexB[4], 0x67);
    Decoding d;
    std::vector<uint8_t> seen;
    // Copies the bytes handed to the decode hook, so they can be compared after the call. That
    // seen stays empty for a refused slice shows that the gate comes before the hook.
    d.codec.setHooks(nullptr, [&](const uint8_t* bytes, int32_t length) { seen.assign(bytes, bytes + length); });
    DecodeOutput out;
    // After a loss a slice is refused.
    EXPECT_EQ(d.decode(stream[1], kFrameLost, &out), kCodecInvalid);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(out.type, kFrameNone);
    EXPECT_TRUE(seen.empty());
    // A slice where a key frame is required is refused.
    EXPECT_EQ(d.decode(stream[1], kFrameKeyRequired, &out), kCodecInvalid);
    // 00 00 00 01 67 passes the gate: decoded, without the hardware hand-off.
    EXPECT_EQ(d.decode(stream[0], kFrameKeyRequired, &out), kCodecOk);
    EXPECT_EQ(out.type, kFrameVideo);
    // One 4:2:0 picture: 1280 * 720 * 3 / 2 = 1382400 bytes.
    EXPECT_EQ(out.size, 1382400u);
    EXPECT_FALSE(d.codec.keyFrameSeen());
    EXPECT_EQ(seen, stream[0].annexB);
    // No gate for type 3: a slice decodes.
    EXPECT_EQ(d.decode(stream[1], kFrameVideo, &out), kCodecOk);
    EXPECT_EQ(out.type, kFrameVideo);
    // After a loss a key frame is decoded: the stream goes on from it.
    EXPECT_EQ(d.decode(stream[0], kFrameLost, &out), kCodecOk);
    EXPECT_EQ(out.type, kFrameVideo);
    EXPECT_EQ(out.size, 1382400u);
    // Frames shorter than a start code never pass the gate.
    const EncodedPicture tiny{{0, 0, 1}, false, 0};
    EXPECT_EQ(d.decode(tiny, kFrameKeyRequired, &out), kCodecInvalid);
}

// One decoder gets three sizes in turn, and the order matters: 1280 x 720 sets the size that the
// smaller picture stays below and the larger one exceeds.
TEST(CodecWrapper, FormatEventsSizeClampAndTooSmallBuffer)
{
    const auto hd = videotest::encodedPattern(1280, 720, 1);
    const auto small = videotest::encodedPattern(640, 360, 1);
    const auto large = videotest::encodedPattern(2560, 1440, 1);
    ASSERT_FALSE(hd.empty() || small.empty() || large.empty());
    Decoding d;
    DecodeOutput out;
    ASSERT_EQ(d.decode(hd[0], kFrameVideo, &out), kCodecOk);
    ASSERT_EQ(d.formatEvents(), 1u);  // the first picture always tells
    EXPECT_EQ(d.lastFormatEvent().width, 1280);
    EXPECT_EQ(d.lastFormatEvent().fpsNum >= 30, true);
    ASSERT_EQ(d.decode(small[0], kFrameVideo, &out), kCodecOk);
    EXPECT_EQ(d.formatEvents(), 1u);  // smaller: new layout, no event
    EXPECT_EQ(out.width, 640);
    // 640 * 360 * 3 / 2 = 345600, so the size follows the new picture although no event announced
    // it.
    EXPECT_EQ(out.size, 345600u);
    ASSERT_EQ(d.decode(large[0], kFrameVideo, &out), kCodecOk);
    ASSERT_EQ(d.formatEvents(), 2u);
    // The 2560 x 1440 picture is reported as clamped to 1920 x 1080, in the event as well as in
    // the output.
    EXPECT_EQ(d.lastFormatEvent().width, 1920);
    EXPECT_EQ(d.lastFormatEvent().height, 1080);
    // What was copied is what is reported: the top-left 1920 x 1080.
    EXPECT_EQ(out.width, 1920);
    EXPECT_EQ(out.height, 1080);
    EXPECT_EQ(out.size, 3110400u);

    Decoding tight;
    // The picture needs 1382400 bytes and the codec is told of 1000000. The size still reports
    // what is needed, so a caller must look at the status or type before reading the buffer.
    EXPECT_EQ(tight.decode(hd[0], kFrameVideo, &out, 1000000), kCodecTooSmall);
    EXPECT_EQ(out.size, 1382400u);
    EXPECT_EQ(out.type, kFrameNone);
}

TEST(CodecWrapper, H265SwitchEmptiesTheOutputAndHooksSeeEncodedFrames)
{
    const auto hd = videotest::encodedPattern(1280, 720, 1);
    ASSERT_FALSE(hd.empty());
    Decoding d;
    d.codec.setUseH265(true);
    DecodeOutput out;
    // With H.265 switched on, an H.264 picture gives kCodecOk but no output: the status alone does
    // not tell whether there is a picture.
    EXPECT_EQ(d.decode(hd[0], kFrameVideo, &out), kCodecOk);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(out.type, kFrameNone);
    d.codec.setUseH265(false);
    // The same decoder takes the key picture again once the switch is off, without being reopened.
    EXPECT_EQ(d.decode(hd[0], kFrameVideo, &out), kCodecOk);
    EXPECT_EQ(out.size, 1382400u);

    H264Codec encoding;
    std::string error;
    ASSERT_TRUE(encoding.openEncoder({320, 240, 300000}, error)) << error;
    int hooked = 0;
    // Only the encode hook is set here; it counts one for each call with a positive length. Two
    // frames must give two pictures and two calls.
    encoding.setHooks([&](const uint8_t*, int32_t length) { hooked += length > 0; }, nullptr);
    std::vector<EncodedPicture> encoded;
    const auto frames = videotest::patternFrames(320, 240, 2);
    for (size_t i = 0; i < frames.size(); ++i) encoding.encode(frames[i].data.data(), int64_t(i), false, encoded);
    EXPECT_EQ(hooked, int(encoded.size()));
    EXPECT_EQ(hooked, 2);
}

TEST(CodecWrapper, ErrorsAndTheHardwareHandOff)
{
    H264Codec closed;
    DecodeOutput out;
    const uint8_t junk[] = {0, 0, 0, 1, 0x65, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(closed.decodeWhole(junk, sizeof junk, out), kCodecInvalidOperation);

    const auto hd = videotest::encodedPattern(1280, 720, 1);
    ASSERT_FALSE(hd.empty());
    Decoding d;
    // Well framed, but an IDR slice (0x65) sent before any parameter sets: the open decoder
    // answers with a bitstream error, unlike the closed codec above.
    EXPECT_EQ(d.decode({{0, 0, 0, 1, 0x65, 0x00, 0x00, 0x00}, false, 0}, kFrameVideo, &out), kCodecBadBitstream);
    EXPECT_EQ(out.size, 0u);

    // The hardware path: parameter sets kept, a gated 00 00 01 27 frame meets them.
    int inits = 0, decodes = 0;
    // The lambdas refer to the local counters, so the hooks must be removed before this test ends.
    setHardwareDecoderHooks({[&](int index, int spsLength, const uint8_t*, int ppsLength, const uint8_t*) {
                                 EXPECT_EQ(index, 4);
                                 EXPECT_GT(spsLength, 4);
                                 EXPECT_GT(ppsLength, 4);
                                 ++inits;
                             },
                             [&](int, const uint8_t*, int, uint8_t*, size_t*) { ++decodes; }, nullptr});
    d.codec.setDecoderIndex(4);
    // Has to come before the marked frame: the init hook expects both parameter sets, and this
    // call is what stores them.
    d.codec.decodeSpsPps(hd[0].annexB.data(), hd[0].annexB.size());
    ASSERT_FALSE(d.codec.spsCopy().empty());
    EncodedPicture marked = hd[0];
    marked.annexB.erase(marked.annexB.begin());  // three-byte start code
    // With one zero erased the stream starts 00 00 01, which puts the first unit's header at index
    // 3. 0x27 is 0 01 00111 in bits: still type 7.
    marked.annexB[3] = 0x27;                    // SPS with reference indicator 1
    EXPECT_EQ(d.decode(marked, kFrameKeyRequired, &out), kCodecOk);
    EXPECT_TRUE(d.codec.keyFrameSeen());
    EXPECT_EQ(inits, 1);
    // Starts from a fresh output, since the last decode changed the type and size. Type
    // kFrameHardware sends the frame to the decode hook, so the codec itself reports 0 bytes.
    out = DecodeOutput{d.buffer.data(), d.buffer.size()};
    out.type = kFrameHardware;
    EXPECT_EQ(d.codec.decodeWhole(hd[0].annexB.data(), hd[0].annexB.size(), out), kCodecOk);
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(out.size, 0u);
    // Empty hooks replace the lambdas, whose captured counters are about to go out of scope.
    setHardwareDecoderHooks({});
}
