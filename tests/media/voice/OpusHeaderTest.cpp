// Identification headers written and read back, the reader's refusals,
// picture arguments turned into picture blocks, and base64 padding.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VoiceTestFiles.h"
#include "media/opusenc/OpusComments.h"
#include "media/opusenc/OpusHeader.h"
#include "media/opusenc/PictureTag.h"

namespace {

using namespace voicetest;
using namespace lumoro::opusenc;

// The 300 bytes leave room for the largest header: 19 fixed bytes, 2 stream counts and up to 255
// map entries make 276. The writer's return value becomes the size, so a refusal (0) shows as an
// empty packet, which the size checks in the tests would catch.
std::vector<unsigned char> packetOf(const OpusHeader& header) {
    std::vector<unsigned char> packet(300);
    packet.resize(size_t(opus_header_to_packet(&header, packet.data(), int(packet.size()))));
    return packet;
}

// Four streams, two of them coupled, decode to 2 * 2 + 2 = 6 channels, numbered 0 to 5 with the
// coupled pairs first. Each map entry names the decoded channel that feeds that output, so output
// 1 takes channel 4, the first single stream. The refusal cases start from this header, and their
// limits follow from the 4 and the 2.
OpusHeader surround() {
    OpusHeader h;
    h.channels = 6;
    h.preskip = 312;
    h.input_sample_rate = 48000;
    h.channel_mapping = 1;
    h.nb_streams = 4;
    h.nb_coupled = 2;
    const unsigned char map[6] = {0, 4, 1, 2, 3, 5};
    std::memcpy(h.stream_map, map, 6);
    return h;
}

TEST(OpusHeaderTest, MonoIsNineteenBytesAndSixChannelsOfFamilyOneTwentySeven) {
    OpusHeader mono;
    mono.channels = 1;
    mono.preskip = 312;
    mono.input_sample_rate = 44100;
    // A negative gain shows that the sign survives the 16-bit field.
    mono.gain = -3;
    const auto packet = packetOf(mono);
    ASSERT_EQ(packet.size(), 19u);
    OpusHeader read;
    ASSERT_EQ(opus_header_parse(packet.data(), int(packet.size()), &read), 1);
    EXPECT_EQ(read.version, 1);
    EXPECT_EQ(read.preskip, 312);
    EXPECT_EQ(read.input_sample_rate, 44100u);
    EXPECT_EQ(read.gain, -3);
    // The 19 bytes hold no stream count, so the parser itself has to fill in the one stream.
    EXPECT_EQ(read.nb_streams, 1);

    const auto six = packetOf(surround());
    ASSERT_EQ(six.size(), 27u);
    ASSERT_EQ(opus_header_parse(six.data(), int(six.size()), &read), 1);
    EXPECT_EQ(read.nb_coupled, 2);
    // Entry 1 is the first that differs from a plain 0, 1, 2... map, so a map filled with defaults
    // instead of the packet's bytes would fail here.
    EXPECT_EQ(read.stream_map[1], 4);

    // One byte less than the fixed part needs.
    unsigned char small[18];
    EXPECT_EQ(opus_header_to_packet(&mono, small, sizeof small), 0);
    // 22 bytes hold the fixed part, both counts and a single map entry out of six; the writer has
    // to return 0 and not a shortened header.
    unsigned char tight[22];
    const OpusHeader six6 = surround();
    EXPECT_EQ(opus_header_to_packet(&six6, tight, sizeof tight), 0) << "the map no longer fits";
}

TEST(OpusHeaderTest, TheParserRefusesWhatCannotBeRight) {
    struct Case {
        const char* name;
        std::vector<unsigned char> packet;
    };
    // The packet comes in by value, so each case changes its own copy and the base packet stays
    // valid for the next one.
    auto with = [](std::vector<unsigned char> packet, size_t at, unsigned char value) {
        packet[at] = value;
        return packet;
    };
    const auto six = packetOf(surround());
    // Family 0 describes mono and stereo only, and its packet has no map to say where a third
    // channel would go.
    OpusHeader three;
    three.channels = 3;
    std::vector<unsigned char> familyZeroThree = packetOf(three);
    // Twenty bytes, one more than version 1 allows. The same bytes marked version 2 are accepted
    // further down, so it is the version that decides about the extra byte.
    auto longer = packetOf(OpusHeader{.channels = 1});
    longer.push_back(0);
    auto version2Longer = with(longer, 8, 2);
    // Offsets in the packet: 8 version, 9 channels, 19 streams, 20 coupled streams, 21 onwards the
    // map. With 4 streams and 2 coupled the map values run from 0 to 5, so 6 is the first one too
    // high, and 5 coupled exceeds the 4 streams. Cutting at 24 bytes leaves three of the six map
    // entries.
    const Case refused[] = {
        {"map value streams plus coupled", with(six, 21 + 2, 6)},
        {"version 16", with(six, 8, 16)},
        {"family 0 with 3 channels", familyZeroThree},
        {"version 1 one byte too long", longer},
        {"no channels", with(six, 9, 0)},
        {"no streams", with(six, 19, 0)},
        {"more coupled than streams", with(six, 20, 5)},
        {"cut short", std::vector<unsigned char>(six.begin(), six.begin() + 24)},
        {"not OpusHead", with(six, 0, 'X')},
    };
    for (const Case& c : refused) {
        OpusHeader read;
        EXPECT_EQ(opus_header_parse(c.packet.data(), int(c.packet.size()), &read), 0) << c.name;
    }
    OpusHeader read;
    // The same map entry that was refused with 6. The changed copy is a temporary that lives until
    // the whole statement ends, so its data pointer holds during the call.
    EXPECT_EQ(opus_header_parse(with(six, 21 + 2, 255).data(), int(six.size()), &read), 1) << "255 is silence";
    EXPECT_EQ(opus_header_parse(version2Longer.data(), int(version2Longer.size()), &read), 1)
        << "later versions may carry more";
}

TEST(OpusHeaderTest, Base64OfOneTwoAndThreeBytesIsPaddedAsTheStandardSays) {
    // Four characters and the terminator that EXPECT_STREQ relies on fit easily.
    char out[16];
    base64_encode(out, "a", 1);
    EXPECT_STREQ(out, "YQ==");
    base64_encode(out, "ab", 2);
    EXPECT_STREQ(out, "YWI=");
    base64_encode(out, "abc", 3);
    EXPECT_STREQ(out, "YWJj");
    // The strings differ in case alone over all 10 characters, while the pair below differs in its
    // seventh letter.
    EXPECT_EQ(oi_strncasecmp("image/JPEG", "IMAGE/jpeg", 10), 0);
    EXPECT_NE(oi_strncasecmp("image/png", "image/gif", 9), 0);
}

// The picture block in front of the data of a base64 text.
struct Block {
    // The length is the one the block declares for the picture data. The data itself is not kept,
    // so tests compare this number with the file size or the text length.
    uint32_t type = 0, width = 0, height = 0, depth = 0, colors = 0, length = 0;
    std::string mime, description;
};

// Decodes until the first character outside the alphabet, which is how the padding ends the text.
// For "YQ==" the values 24 and 16 give 12 bits, 1552; shifted right by 4 that is 97, 'a', and the
// 4 bits left over are dropped.
std::string unbase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const auto at = alphabet.find(c);
        if (at == std::string::npos) break;
        // Old bits fall off the top of the unsigned value without harm, since at most 12 are
        // pending at a time.
        bits = bits << 6 | uint32_t(at);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(char((bits >> count) & 0xFF));
        }
    }
    return out;
}

// Walks the block with one shared cursor, so the reads must stay in the order of the fields: each
// string's length comes right before its bytes, and the four picture numbers and the data length
// follow. It expects a complete block, which is why callers assert that the text is not null
// first.
Block readBlock(const char* base64) {
    const std::string bytes = unbase64(base64);
    size_t at = 0;
    auto u32 = [&] {
        uint32_t v = 0;
        // Big-endian. Without the cast a byte of 0x80 or more could be sign-extended and overwrite
        // the higher bytes.
        for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at++]);
        return v;
    };
    Block block;
    block.type = u32();
    const uint32_t mimeLength = u32();
    block.mime = bytes.substr(at, mimeLength);
    at += mimeLength;
    const uint32_t descriptionLength = u32();
    block.description = bytes.substr(at, descriptionLength);
    at += descriptionLength;
    block.width = u32();
    block.height = u32();
    block.depth = u32();
    block.colors = u32();
    block.length = u32();
    return block;
}

class PictureTagTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so this covers the whole fixture,
    // even the URL test, which makes no image.
    void SetUp() override {
        if (!hasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    }
    // ImageMagick picks the format from the extension in the name. The check is an EXPECT because
    // the ASSERT macros cannot be used in a function that returns a value.
    fs::path image(const std::string& name, const std::string& size) {
        const fs::path path = dir / name;
        EXPECT_EQ(run("convert -size " + size + " xc:blue " + shellQuoted(path)).status, 0);
        return path;
    }
    testsupport::TempDir dir;
};

TEST_F(PictureTagTest, AJpegFrontCoverTakesItsTypeAndSizeFromTheFile) {
    const fs::path jpeg = image("c.jpg", "64x48");
    int icons = 0;
    const char* error = nullptr;
    // The fields are type, MIME type, description, resolution and file, split by bars. MIME type
    // and resolution are left empty here, so both must come from the file's content.
    char* text = parse_picture_argument(("3||Cover||" + jpeg.string()).c_str(), &error, &icons);
    ASSERT_NE(text, nullptr) << error;
    const Block block = readBlock(text);
    // The caller owns the returned text and releases it with free; the block holds its own copies
    // of the strings.
    std::free(text);
    EXPECT_EQ(block.type, 3u);
    EXPECT_EQ(block.mime, "image/jpeg");
    EXPECT_EQ(block.description, "Cover");
    EXPECT_EQ(block.width, 64u);
    EXPECT_EQ(block.height, 48u);
    EXPECT_EQ(block.depth, 24u);
    EXPECT_EQ(block.length, fs::file_size(jpeg));

    // The file name alone means the same, as type 3.
    text = parse_picture_argument(jpeg.c_str(), &error, &icons);
    ASSERT_NE(text, nullptr) << error;
    EXPECT_EQ(readBlock(text).type, 3u);
    std::free(text);
}

TEST_F(PictureTagTest, BadPictureArgumentsAreRefusedWithTheirReasons) {
    const fs::path big = image("big.png", "64x64");
    const fs::path icon = image("icon.png", "32x32");
    const fs::path fifty = image("fifty.png", "50x50");
    const fs::path text = dir / "notes.txt";
    write(text, "not a picture at all");
    struct Case {
        std::string spec;
        const char* reason;
    };
    // Type 1 is tried with a 64x64 PNG, the types end at 20, "100x" breaks off before the height,
    // and \x01 is a control character. The 100x100 claim is checked against a file of 50x50.
    const Case cases[] = {
        {"1||||" + big.string(), "pictures of type 1 MUST be 32x32 PNGs"},
        {"image/png|x", "invalid picture type"},
        {"21||||" + icon.string(), "invalid picture type"},
        {"3|image/png", "invalid picture argument: not enough fields"},
        {"3|image/png|desc", "invalid picture argument: not enough fields"},
        {"3|image/png||100x100x24|" + fifty.string(), "invalid picture argument: resolution/color field does not match file"},
        {"3|image/png||100x|" + fifty.string(), "invalid picture argument: can't parse resolution/color field"},
        {std::string("3|ima\x01ge||") + "|" + fifty.string(), "invalid characters in mime type"},
        {"3||||" + text.string(), "unable to guess MIME type from file, must set it explicitly"},
        {"3||||" + (dir / "missing.png").string(), "error opening picture file"},
    };
    for (const Case& c : cases) {
        // A fresh counter for each case, so that an icon counted in one cannot cause a refusal in
        // another.
        int icons = 0;
        const char* error = nullptr;
        char* out = parse_picture_argument(c.spec.c_str(), &error, &icons);
        EXPECT_EQ(out, nullptr) << c.spec;
        // Does nothing for the expected null, and releases the text if a case is wrongly accepted.
        std::free(out);
        EXPECT_STREQ(error, c.reason) << c.spec;
    }
    // One icon of type 1 per file.
    int icons = 0;
    const char* error = nullptr;
    char* first = parse_picture_argument(("1||||" + icon.string()).c_str(), &error, &icons);
    ASSERT_NE(first, nullptr) << error;
    std::free(first);
    EXPECT_EQ(parse_picture_argument(("1||||" + icon.string()).c_str(), &error, &icons), nullptr);
    EXPECT_STREQ(error, "only one picture of type 1 (32x32 icon) allowed");
}

TEST_F(PictureTagTest, AUrlIsStoredNotFetched) {
    int icons = 0;
    const char* error = nullptr;
    char* text = parse_picture_argument("3|-->|Web||http://127.0.0.1/cover.jpg", &error, &icons);
    ASSERT_NE(text, nullptr) << error;
    const Block block = readBlock(text);
    std::free(text);
    EXPECT_EQ(block.mime, "-->");
    // The declared length is that of the address text, 26 bytes, so the block carries the link and
    // not a downloaded picture.
    EXPECT_EQ(block.length, std::strlen("http://127.0.0.1/cover.jpg"));
}

TEST(OpusCommentsTest, ThePaddedCommentPacketFillsItsLacingSegments) {
    CommentBlock block;
    ASSERT_TRUE(comment_init(block, "vendor"));
    ASSERT_TRUE(comment_add(block, "title", "Tone"));
    // With a null tag the string already holds name and value joined by the equals sign.
    ASSERT_TRUE(comment_add(block, nullptr, "artist=Someone"));
    EXPECT_EQ(comment_count(block), 2u);
    ASSERT_TRUE(comment_pad(block, 512));
    // Ogg stores a packet's size in segments of up to 255 bytes, and a last one below 255 ends the
    // packet. A remainder of 254 fills that last segment as far as possible; from 512 upwards the
    // first such size is 764.
    EXPECT_EQ(block.bytes.size() % 255, 254u);
    EXPECT_GE(block.bytes.size(), 512u);
    EXPECT_EQ(block.bytes.compare(0, 8, "OpusTags"), 0);
}

}  // namespace
