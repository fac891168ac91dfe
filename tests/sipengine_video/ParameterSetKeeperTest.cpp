// The kept parameter sets of a received stream: what goes in front of which
// access unit, the SDP's sprop-parameter-sets, broken sets from a peer, and
// the codec wrapper decoding a stream joined at a later key frame.

#include <gtest/gtest.h>

#include <string>

#include "VideoTestHelpers.h"
#include "sipengine/video/H264Codec.h"
#include "sipengine/video/H264Nal.h"
#include "sipengine/video/H264ParameterSetKeeper.h"

using namespace lumoro::video;

namespace {

using Bytes = std::vector<uint8_t>;

std::string base64(const Bytes& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= bytes[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

// A 320 x 240 stream with a key picture every 10 pictures; each picture also
// without its parameter sets, and the sets themselves.
struct KeyedStream {
    std::vector<EncodedPicture> pictures;
    std::vector<Bytes> bare;  // the pictures without SPS and PPS
    Bytes sps, pps;           // without start codes

    KeyedStream()
    {
        H264Encoder encoder;
        H264EncoderSettings settings{320, 240, 400000, 10, 15};
        std::string error;
        EXPECT_TRUE(encoder.open(settings, error)) << error;
        int64_t pts = 0;
        for (const auto& frame : videotest::patternFrames(320, 240, 30)) encoder.encode(frame.data.data(), pts += 66, false, pictures);
        encoder.flush(pictures);
        for (const auto& picture : pictures) {
            Bytes without;
            for (const auto unit : h264::splitAnnexB(picture.annexB)) {
                const uint8_t type = h264::nalType(unit[0]);
                if (type == h264::kSps) sps.assign(unit.begin(), unit.end());
                else if (type == h264::kPps) pps.assign(unit.begin(), unit.end());
                else h264::appendUnit(without, unit);
            }
            bare.push_back(std::move(without));
        }
    }
    // Index of the n-th key picture (0 the first).
    size_t key(int n) const
    {
        for (size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i].key && n-- == 0) return i;
        return pictures.size();
    }
    std::string sprop() const { return base64(sps) + "," + base64(pps); }
};

Bytes annexB(std::initializer_list<Bytes> units)
{
    Bytes out;
    for (const auto& unit : units) h264::appendUnit(out, unit);
    return out;
}

bool startsWith(std::span<const uint8_t> bytes, const Bytes& prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

TEST(ParameterSetKeeper, KeptSetsGoWhereTheDecoderNeedsThem)
{
    const Bytes sps = {0x67, 0x42, 0x00, 0x1e, 0xab, 0x40}, pps = {0x68, 0xce, 0x38, 0x80};
    const Bytes idr = annexB({{0x65, 0x88, 0x84, 0x21}}), slice = annexB({{0x41, 0x9a, 0x22}});
    const Bytes sets = annexB({sps, pps});
    const Bytes idrWithSets = annexB({sps, pps, {0x65, 0x88, 0x84, 0x21}});

    H264ParameterSetKeeper keeper;
    // Nothing kept yet: everything passes as it is.
    auto info = keeper.learn(idr);
    EXPECT_TRUE(info.keyPicture);
    EXPECT_FALSE(keeper.canStartFrom(info));
    EXPECT_EQ(keeper.prepare(idr, info).size(), idr.size());

    // An access unit with its own sets is learnt from and passes as it is.
    info = keeper.learn(idrWithSets);
    EXPECT_TRUE(info.sps && info.pps && info.keyPicture);
    EXPECT_TRUE(keeper.complete());
    EXPECT_EQ(keeper.prepare(idrWithSets, info).size(), idrWithSets.size());
    EXPECT_EQ(keeper.feeds(), 0u);

    struct Case {
        const char* what;
        const Bytes& unit;
        bool resetBefore;
        bool setsInFront;
    } cases[] = {
        {"a slice on a decoder that has its sets", slice, false, false},
        {"a key picture without its sets", idr, false, true},
        {"a key picture with its sets", idrWithSets, false, false},
        {"a slice after a reset", slice, true, true},
        {"the slice after that", slice, false, false},
        {"a key picture with its sets after a reset", idrWithSets, true, false},
        {"a slice after that", slice, false, false},
    };
    for (const auto& c : cases) {
        if (c.resetBefore) keeper.decoderNeedsSets();
        info = keeper.learn(c.unit);
        const auto fed = keeper.prepare(c.unit, info);
        if (c.setsInFront) {
            EXPECT_EQ(fed.size(), sets.size() + c.unit.size()) << c.what;
            EXPECT_TRUE(startsWith(fed, sets)) << c.what;
            EXPECT_TRUE(std::equal(c.unit.begin(), c.unit.end(), fed.end() - long(c.unit.size()))) << c.what;
        } else {
            EXPECT_EQ(fed.size(), c.unit.size()) << c.what;
        }
    }
    EXPECT_EQ(keeper.feeds(), 2u);

    // A newer set of the same id replaces the kept one; another id is kept beside it.
    const Bytes newerPps = {0x68, 0xce, 0x3c, 0x80}, secondPps = {0x68, 0x5c, 0xe3, 0x88};  // ids 0 and 1
    keeper.learn(annexB({newerPps, secondPps}));
    keeper.decoderNeedsSets();
    info = keeper.learn(slice);
    EXPECT_TRUE(startsWith(keeper.prepare(slice, info), annexB({sps, newerPps, secondPps})));
    keeper.clear();
    EXPECT_FALSE(keeper.complete());
}

TEST(ParameterSetKeeper, SpropValuesAndBrokenSetsFromAPeer)
{
    const KeyedStream stream;
    ASSERT_FALSE(stream.sps.empty() || stream.pps.empty());
    H264ParameterSetKeeper keeper;
    EXPECT_TRUE(keeper.learnSprop(stream.sprop()));
    EXPECT_TRUE(keeper.complete());
    const Bytes& bare = stream.bare[0];
    auto fed = keeper.prepare(bare, keeper.learn(bare));
    EXPECT_TRUE(startsWith(fed, annexB({stream.sps, stream.pps})));

    struct Case {
        const char* what;
        std::string sprop;
    } refused[] = {
        {"empty", ""},
        {"commas only", ",,,"},
        {"not base64", "!!!!,@@@@"},
        {"a slice, not a set", base64({0x65, 0x88, 0x84})},
        {"an SPS id above 31", base64({0x67, 0x42, 0x00, 0x1e, 0x02, 0x90})},  // ue 40
        {"an SPS cut after its level", base64({0x67, 0x42, 0x00, 0x1e})},
        {"a PPS without its id", base64({0x68})},
        {"the forbidden bit", base64({0xe7, 0x42, 0x00, 0x1e, 0xab})},
        {"a set far too long", base64(Bytes(6000, 0x67))},
    };
    for (const auto& c : refused) {
        H264ParameterSetKeeper fresh;
        EXPECT_FALSE(fresh.learnSprop(c.sprop)) << c.what;
        EXPECT_FALSE(fresh.complete()) << c.what;
    }
    // A broken unit in band leaves the kept sets as they were.
    keeper.learn(annexB({{0x67, 0x42, 0x00, 0x1e, 0x02, 0x90}, {0x68}}));
    keeper.decoderNeedsSets();
    fed = keeper.prepare(bare, keeper.learn(bare));
    EXPECT_TRUE(startsWith(fed, annexB({stream.sps, stream.pps})));
}

namespace {

struct KeeperDecoding {
    H264Codec codec;
    Bytes buffer = Bytes(VideoFrame::byteSize(320, 240) * 2);

    KeeperDecoding()
    {
        std::string error;
        EXPECT_TRUE(codec.openDecoder(320, 240, error)) << error;
    }
    // Decodes as the stream does: the type it hands over, the type it keeps for the next picture.
    int decode(const Bytes& unit, int& type)
    {
        DecodeOutput out;
        out.buffer = buffer.data();
        out.capacity = buffer.size();
        out.type = type;
        const int status = codec.decodeReassembled(unit.data(), unit.size(), kFrameVideo, out);
        type = status == kCodecOk ? kFrameVideo : kFrameKeyRequired;
        return status == kCodecOk && out.size == VideoFrame::byteSize(320, 240) ? 1 : status == kCodecOk ? 0 : -1;
    }
};

}  // namespace

// A stream whose parameter sets travel only in its description, joined at its second key frame.
TEST(CodecWrapper, AStreamJoinedLateDecodesFromItsFirstKeyFrameWithTheDescriptionsSets)
{
    const KeyedStream stream;
    const size_t second = stream.key(1), third = stream.key(2);
    ASSERT_LT(third, stream.pictures.size());
    ASSERT_GT(second, 1u);

    // Without the description's sets nothing can be decoded.
    {
        KeeperDecoding d;
        int type = kFrameKeyRequired;
        for (size_t i = second; i < stream.bare.size(); ++i) EXPECT_EQ(d.decode(stream.bare[i], type), -1) << i;
    }
    KeeperDecoding d;
    ASSERT_TRUE(d.codec.setSpropParameterSets(stream.sprop()));
    int type = kFrameKeyRequired;
    // A slice where a key frame is required is refused; the key frame then decodes, and so does the rest.
    EXPECT_EQ(d.decode(stream.bare[second - 1], type), -1);
    for (size_t i = second; i < third; ++i) EXPECT_EQ(d.decode(stream.bare[i], type), 1) << i;

    // After a loss: a slice is refused, the next key frame is decoded.
    type = kFrameLost;
    EXPECT_EQ(d.decode(stream.bare[third + 1], type), -1);
    type = kFrameLost;
    EXPECT_EQ(d.decode(stream.bare[third], type), 1);

    // A reopened decoder is given the kept sets before its first picture.
    std::string error;
    ASSERT_TRUE(d.codec.openDecoder(320, 240, error)) << error;
    type = kFrameKeyRequired;
    EXPECT_EQ(d.decode(stream.bare[second], type), 1);
    EXPECT_EQ(d.decode(stream.bare[second + 1], type), 1);
}

// Sets received in band once, at the start, serve every later key frame.
TEST(CodecWrapper, SetsReceivedInBandAreKeptForLaterKeyFrames)
{
    const KeyedStream stream;
    const size_t third = stream.key(2);
    ASSERT_LT(third, stream.pictures.size());
    KeeperDecoding d;
    int type = kFrameKeyRequired;
    EXPECT_EQ(d.decode(stream.pictures[0].annexB, type), 1);
    // The rest of the first interval is lost; the third key frame comes without its sets.
    type = kFrameLost;
    for (size_t i = third; i < stream.bare.size(); ++i) EXPECT_EQ(d.decode(stream.bare[i], type), 1) << i;
    EXPECT_GE(d.codec.parameterSets().feeds(), 1u);
}
