// The Ogg Opus encoder end to end: the files it writes read back with
// opusfile, ffprobe and our own header parser; the set-up line's automatic
// bitrates; refused options and inputs that fail without leaving a file.

#include <opusfile.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "VoiceTestFiles.h"
#include "media/opusenc/OpusEncoder.h"
#include "media/opusenc/OpusHeader.h"

namespace {

using namespace voicetest;
using lumoro::opusenc::OpusHeader;

// Calls the encoder in this process the way main would be called. The arguments are taken by value
// because argv needs writable characters, and the closing null pointer is left out of the count.
int encode(std::vector<std::string> args) {
    std::vector<char*> argv;
    static std::string name = "opusenc";
    argv.push_back(name.data());
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return lumoro::opusenc::opusEncoder(int(argv.size() - 1), argv.data());
}

// The identification header and the granule position of the last page.
struct OggFacts {
    OpusHeader head;
    bool headValid = false;
    int64_t lastGranule = -1;
};

// Walks the file page by page. A page has a 27-byte header with the segment count in byte 26, then
// one length byte per segment, then the body. With one segment of 19 bytes, the body starts at 28
// and the next page at 47. The walk stops at the first bytes that are not a page.
OggFacts readFacts(const fs::path& file) {
    const std::string bytes = readAll(file);
    OggFacts facts;
    for (size_t at = 0; at + 27 <= bytes.size();) {
        if (bytes.compare(at, 4, "OggS") != 0) break;
        int64_t granule = 0;
        // The granule position is a 64-bit little-endian number at offset 6, where it may be
        // unaligned, so it is copied out instead of being read through a cast pointer.
        std::memcpy(&granule, bytes.data() + at + 6, 8);
        const unsigned segments = static_cast<unsigned char>(bytes[at + 26]);
        size_t body = 0;
        for (unsigned s = 0; s < segments; ++s) body += static_cast<unsigned char>(bytes[at + 27 + s]);
        const size_t start = at + 27 + segments;
        // Once a header has parsed, later pages are not tried again.
        if (!facts.headValid && bytes.compare(start, 8, "OpusHead") == 0)
            facts.headValid = lumoro::opusenc::opus_header_parse(
                reinterpret_cast<const unsigned char*>(bytes.data() + start), int(body), &facts.head);
        // Overwritten on each page, so the last page's value remains.
        facts.lastGranule = granule;
        at = start + body;
    }
    return facts;
}

// The total leaves out the pre-skip, unlike the granule position. A file that does not open gives
// -1, which no expected length equals.
int64_t pcmTotal(const fs::path& file) {
    int error = 0;
    OggOpusFile* opus = op_open_file(file.c_str(), &error);
    if (!opus) return -1;
    const int64_t total = op_pcm_total(opus, -1);
    op_free(opus);
    return total;
}

class OpusEncoderTest : public ::testing::Test {
protected:
    // Without sox there is no input, so the whole fixture is skipped. The input is one second of a
    // 48 kHz mono tone, which makes 48000 the expected length in the tests below.
    void SetUp() override {
        if (!hasTool("sox")) GTEST_SKIP() << "sox is not installed";
        ASSERT_EQ(run("sox -n -r 48000 -c 1 -b 16 " + shellQuoted(input) + " synth 1 sine 440").status, 0);
    }
    testsupport::TempDir dir;
    // Built from dir, so it has to stay declared after it.
    fs::path input = dir / "in.wav";
};

TEST_F(OpusEncoderTest, AOneSecondToneBecomesOneMonoOpusStreamOfExactlyItsLength) {
    const fs::path out = dir / "out.opus";
    ASSERT_EQ(encode({"--quiet", "--bitrate", "32", input.string(), out.string()}), 0);
    EXPECT_EQ(pcmTotal(out), 48000);
    const OggFacts facts = readFacts(out);
    ASSERT_TRUE(facts.headValid);
    EXPECT_EQ(facts.head.version, 1);
    EXPECT_EQ(facts.head.channels, 1);
    EXPECT_EQ(facts.head.preskip, 312);
    EXPECT_EQ(facts.head.input_sample_rate, 48000u);
    // The last granule position counts the pre-skip as well: 48000 + 312.
    EXPECT_EQ(facts.lastGranule, 48312);
    if (hasTool("ffprobe")) {
        // The output format drops the section name, leaving just the codec and the channel count.
        const auto probe = run("ffprobe -v error -show_entries stream=codec_name,channels -of csv=p=0 " + shellQuoted(out));
        EXPECT_EQ(probe.output, "opus,1\n");
    }
}

TEST_F(OpusEncoderTest, FiveMillisecondFramesUseTheLowDelayEncoderAndItsShorterPreSkip) {
    const fs::path out = dir / "out5.opus";
    // Runs the program instead of calling encode, because the printed set-up text is checked too.
    const auto result = run(std::string(LUMORO_OPUSENC_PATH) + " --framesize 5 " + shellQuoted(input) + " " + shellQuoted(out));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("(low-delay)"), std::string::npos) << result.output;
    const OggFacts facts = readFacts(out);
    ASSERT_TRUE(facts.headValid);
    // 120 samples are 2.5 ms at 48 kHz, against 6.5 ms for the 312 of the default set-up.
    EXPECT_EQ(facts.head.preskip, 120);
    EXPECT_EQ(facts.lastGranule, 48000 + 120);
    EXPECT_EQ(pcmTotal(out), 48000);
}

// The rows vary the rate and the channel count, and the bitrate moves with them: 64 for mono at 48
// kHz, 96 for stereo at 44.1 kHz and 33 for mono at 16 kHz.
TEST_F(OpusEncoderTest, WithoutABitrateTheSetUpNamesTheAutomaticOne) {
    struct Case {
        const char* sox;
        const char* expected;
    };
    const Case cases[] = {
        {"-r 44100 -c 2", "96kbit/sec"},
        {"-r 48000 -c 1", "64kbit/sec"},
        {"-r 16000 -c 1", "33kbit/sec"},
    };
    for (const Case& c : cases) {
        const fs::path wav = dir / "rate.wav";
        // A fifth of a second is enough, since the bitrate is read from the set-up line.
        ASSERT_EQ(run(std::string("sox -n ") + c.sox + " -b 16 " + shellQuoted(wav) + " synth 0.2 sine 440").status, 0);
        const auto result = run(std::string(LUMORO_OPUSENC_PATH) + " " + shellQuoted(wav) + " " + shellQuoted(dir / "r.opus"));
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find(std::string("20ms packets, ") + c.expected + " VBR"), std::string::npos)
            << c.sox << "\n" << result.output;
    }
}

TEST_F(OpusEncoderTest, RefusedOptionsAndInputsFailWithTheirLinesAndLeaveNoFile) {
    // The same tone as a real FLAC file, so it is refused for its format and not for broken
    // content.
    const fs::path flac = dir / "in.flac";
    ASSERT_EQ(run("sox " + shellQuoted(input) + " " + shellQuoted(flac)).status, 0);
    struct Case {
        std::string options;
        fs::path input;
        std::string line;
    };
    // Bitrates are given in kbit/s, so 0.4 is reported as 400 bits/sec. The CTL 4003 is refused
    // for being odd, as libopus uses even numbers for setting and odd ones for getting.
    const Case cases[] = {
        {"--bitrate 0.4", input, "Error: Bitrate 400 bits/sec is insane.\nDid you mistake bits for kilobits?\n"
                                 "--bitrate values from 6-256 kbit/sec per channel are meaningful.\n"},
        {"--set-ctl-int 4003=1", input, "Invalid set-ctl-int: 4003=1\nlibopus set CTL values are even.\n"},
        {"--comment foo", input, "Invalid comment: foo\nComments must be of the form name=value\n"},
        {"--framesize 7", input, "Invalid framesize: 7\nFramesize must be 2.5, 5, 10, 20, 40, or 60.\n"},
        {"--comp 11", input, "Invalid complexity: 11\nComplexity must be 0-10.\n"},
        {"--picture " + (dir / "missing.jpg").string(), input, "Error parsing picture option: error opening picture file\n"},
        {"", flac, "Error parsing input file: " + flac.string() + "\n"},
        {"", dir / "absent.wav", ""},
    };
    for (const Case& c : cases) {
        // All cases share one output name, so a file left by one of them would show up in the next
        // as well.
        const fs::path out = dir / "refused.opus";
        const auto result =
            run(std::string(LUMORO_OPUSENC_PATH) + " " + c.options + " " + shellQuoted(c.input) + " " + shellQuoted(out));
        EXPECT_NE(result.status, 0) << c.options;
        EXPECT_NE(result.output.find(c.line), std::string::npos) << c.options << "\n" << result.output;
        EXPECT_FALSE(fs::exists(out)) << c.options;
    }
    // In process as well: the entry itself answers the failure.
    EXPECT_NE(encode({"--bitrate", "0.4", input.string(), (dir / "x.opus").string()}), 0);
    // With a single operand there is an input but no output to write.
    EXPECT_NE(encode({input.string()}), 0) << "one operand";
    EXPECT_FALSE(fs::exists(dir / "x.opus"));
}

TEST_F(OpusEncoderTest, ACommentAndAPictureTravelInTheCommentHeader) {
    if (!hasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path jpeg = dir / "c.jpg";
    ASSERT_EQ(run("convert -size 40x30 xc:red " + shellQuoted(jpeg)).status, 0);
    const fs::path out = dir / "tagged.opus";
    // The fields of the picture option are type, MIME type, description, dimensions and file. The
    // MIME type and the dimensions are left blank here, so the encoder has to read image/jpeg and
    // 40x30 from the picture itself.
    ASSERT_EQ(encode({"--quiet", "--comment", "note=hello", "--title", "Tone", "--picture", "3||Cover||" + jpeg.string(),
                      input.string(), out.string()}),
              0);
    int error = 0;
    OggOpusFile* opus = op_open_file(out.c_str(), &error);
    ASSERT_NE(opus, nullptr);
    // The tags belong to the open file, so they are read before op_free.
    const OpusTags* tags = op_tags(opus, -1);
    ASSERT_NE(tags, nullptr);
    EXPECT_STREQ(opus_tags_query(tags, "note", 0), "hello");
    EXPECT_STREQ(opus_tags_query(tags, "title", 0), "Tone");
    // A fatal check, because the parser below is given this string.
    ASSERT_NE(opus_tags_query(tags, "METADATA_BLOCK_PICTURE", 0), nullptr);
    OpusPictureTag picture;
    // The tag has to be initialised before parsing and cleared afterwards, since parsing allocates
    // its strings and data.
    opus_picture_tag_init(&picture);
    ASSERT_EQ(opus_picture_tag_parse(&picture, opus_tags_query(tags, "METADATA_BLOCK_PICTURE", 0)), 0);
    EXPECT_STREQ(picture.mime_type, "image/jpeg");
    EXPECT_STREQ(picture.description, "Cover");
    EXPECT_EQ(picture.width, 40u);
    EXPECT_EQ(picture.height, 30u);
    opus_picture_tag_clear(&picture);
    op_free(opus);
}

}  // namespace
