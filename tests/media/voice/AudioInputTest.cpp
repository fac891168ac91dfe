// The encoder's readers: WAV chunks in any order and with odd lengths,
// the 5.1 channel order, AIFF with its chunks out of order, the padder's
// silence or prediction at a short end, and headers that cannot be right.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "VoiceTestFiles.h"
#include "media/opusenc/AudioInput.h"

namespace {

using namespace voicetest;
using namespace lumoro::opusenc;

// Owns the file and the reader on top of it. The reader is closed first, while its FILE is still
// open; a refused input has no format, so just the FILE is closed.
struct Opened {
    FILE* file = nullptr;
    oe_enc_opt opt;
    input_format* format = nullptr;
    ~Opened() {
        if (format && opt.readdata) format->close_func(opt.readdata);
        if (file) std::fclose(file);
    }
};

// The result lives on the heap, so the address of opt that the reader was set up with stays the
// same after the return. A path that cannot be opened gives a null format too.
std::unique_ptr<Opened> openFile(const fs::path& path) {
    auto opened = std::make_unique<Opened>();
    opened->file = std::fopen(path.c_str(), "rb");
    if (!opened->file) return opened;
    opened->format = open_audio_file(opened->file, &opened->opt);
    return opened;
}

// Makes a single read. Frames count samples per channel, so the buffer holds frames times channels
// values and is then cut to what was delivered.
std::vector<float> readAllFrames(oe_enc_opt& opt, int frames) {
    std::vector<float> out(size_t(frames) * size_t(opt.channels));
    const long got = opt.read_samples(opt.readdata, out.data(), frames);
    out.resize(size_t(got) * size_t(opt.channels));
    return out;
}

class AudioInputTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

// The 25-byte LIST body is followed by one pad byte, since RIFF chunks start at even offsets. A
// reader that skipped just 25 bytes would look for the data chunk one byte too early.
TEST_F(AudioInputTest, AnOddLengthListChunkBeforeTheDataIsSkippedWithItsPadByte) {
    const fs::path path = dir / "list.wav";
    write(path, riff({{"fmt ", pcmFormat(1, 48000, 16)},
                      {"LIST", std::string(25, 'x')},
                      {"data", samples16({1000, -1000, 16384, -32768, 0, 1, 2, 3})}}));
    auto opened = openFile(path);
    ASSERT_NE(opened->format, nullptr);
    EXPECT_STREQ(opened->format->format, "wav");
    EXPECT_EQ(opened->opt.channels, 1);
    EXPECT_EQ(opened->opt.rate, 48000);
    // Asks for 16 frames where the file has 8, so the size check also shows that the reader stops
    // at the end of the data.
    const auto frames = readAllFrames(opened->opt, 16);
    ASSERT_EQ(frames.size(), 8u);
    // Samples are scaled by 1/32768, so 16384 becomes 0.5 and -32768 becomes exactly -1.
    EXPECT_FLOAT_EQ(frames[0], 1000 / 32768.0f);
    EXPECT_FLOAT_EQ(frames[2], 0.5f);
    EXPECT_FLOAT_EQ(frames[3], -1.0f);
}

TEST_F(AudioInputTest, AFiveOneWavComesOutInVorbisOrder) {
    // L R C LFE BL BR, each channel marked by its own value.
    const std::vector<int16_t> frame = {100, 200, 300, 400, 500, 600};
    std::vector<int16_t> values;
    for (int i = 0; i < 8; ++i) values.insert(values.end(), frame.begin(), frame.end());
    const fs::path path = dir / "surround.wav";
    // The mask 63 has its six lowest bits set, one for each of the six speakers in WAV order.
    write(path, riff({{"fmt ", extensibleFormat(6, 48000, 63)}, {"data", samples16(values)}}));
    auto opened = openFile(path);
    ASSERT_NE(opened->format, nullptr);
    ASSERT_EQ(opened->opt.channels, 6);
    const auto frames = readAllFrames(opened->opt, 8);
    ASSERT_EQ(frames.size(), 48u);
    // L C R BL BR LFE
    const int expected[6] = {100, 300, 200, 500, 600, 400};
    // Output 1 takes input 2 (300) and output 5 takes input 3 (400). Each channel has its own
    // value, so a swapped pair cannot go unnoticed.
    for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(frames[size_t(j)], expected[j] / 32768.0f) << j;
}

// An 80-bit extended 48000.
std::string extended48000() { return std::string("\x40\x0E\xBB\x80\x00\x00\x00\x00\x00\x00", 10); }

TEST_F(AudioInputTest, AnAiffWithTheSoundBeforeTheCommonChunkReads) {
    std::string comm;
    // COMM holds the channel count, the number of frames, the bits per sample and then the rate.
    be16(comm, 2);
    be32(comm, 4);
    be16(comm, 16);
    comm += extended48000();
    std::string ssnd;
    // The offset and the block size are both zero, so the samples start right after these eight
    // bytes.
    be32(ssnd, 0);
    be32(ssnd, 0);
    ssnd += samples16({1, 2, 3, 4, 5, 6, 7, 8}, true);
    // The sound comes before the chunk that describes it, so the reader has to find COMM first and
    // then go back.
    std::string body = "AIFF" + chunkBytes({"SSND", ssnd}, true) + chunkBytes({"COMM", comm}, true);
    std::string file = "FORM";
    // The FORM size counts the "AIFF" tag and the chunks, but not the eight bytes of "FORM" and
    // the size itself.
    be32(file, uint32_t(body.size()));
    const fs::path path = dir / "swapped.aiff";
    write(path, file + body);
    auto opened = openFile(path);
    ASSERT_NE(opened->format, nullptr);
    EXPECT_STREQ(opened->format->format, "aiff");
    EXPECT_EQ(opened->opt.rate, 48000);
    EXPECT_EQ(opened->opt.channels, 2);
    const auto frames = readAllFrames(opened->opt, 10);
    // Four frames of two channels make eight values, though ten frames were asked for.
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_FLOAT_EQ(frames[0], 1 / 32768.0f);
    EXPECT_FLOAT_EQ(frames[7], 8 / 32768.0f);
}

// A reader over a buffer of mono samples, for the padder.
struct BufferSource {
    std::vector<float> samples;
    size_t at = 0;
    static long read(void* data, float* buffer, int frames) {
        auto* self = static_cast<BufferSource*>(data);
        // Near the end this delivers fewer frames than asked for, and then 0. That short read is
        // what makes the padder start filling in.
        const size_t n = std::min(size_t(frames), self->samples.size() - self->at);
        std::copy_n(self->samples.begin() + long(self->at), n, buffer);
        self->at += n;
        return long(n);
    }
};

// Runs a sine of inputFrames samples through the padder in one read. The reader has to be in opt
// before setup_padder, which wraps it, and clear_padder has to run while source still exists.
std::vector<float> padded(size_t inputFrames, int64_t extra, int readSize, int64_t* counted) {
    BufferSource source;
    for (size_t i = 0; i < inputFrames; ++i) source.samples.push_back(float(std::sin(0.05 * double(i)) * 0.5));
    oe_enc_opt opt;
    opt.channels = 1;
    opt.read_samples = &BufferSource::read;
    opt.readdata = &source;
    setup_padder(&opt, counted);
    opt.extraout = extra;
    std::vector<float> out(static_cast<size_t>(readSize));
    const long got = opt.read_samples(opt.readdata, out.data(), readSize);
    out.resize(size_t(got));
    clear_padder(&opt);
    return out;
}

TEST_F(AudioInputTest, AShortFinalReadIsPaddedWithSilenceOrPredictedSamples) {
    int64_t counted = 0;
    // 64 frames: silence after them.
    auto silent = padded(64, 100, 1000, &counted);
    // The counter holds input frames only: 64 were read, while the output has 64 + 100 = 164.
    EXPECT_EQ(counted, 64);
    ASSERT_EQ(silent.size(), 164u);
    for (size_t i = 64; i < silent.size(); ++i) EXPECT_EQ(silent[i], 0.0f) << i;
    // 65 frames: the sine goes on by prediction.
    counted = 0;
    // One frame more than the silent case is enough to switch from silence to prediction.
    auto predicted = padded(65, 100, 1000, &counted);
    EXPECT_EQ(counted, 65);
    ASSERT_EQ(predicted.size(), 165u);
    double energy = 0, error = 0;
    // Compares just the first 20 predicted samples with the true sine, because the prediction
    // fades and drifts further from it later on.
    for (size_t i = 65; i < 85; ++i) {
        energy += predicted[i] * predicted[i];
        const double truth = std::sin(0.05 * double(i)) * 0.5;
        error += (predicted[i] - truth) * (predicted[i] - truth);
    }
    EXPECT_GT(energy, 0.1);
    // Damped, so it lags the tone a little more with every sample.
    EXPECT_LT(error, energy * 0.5) << "the prediction follows the tone";
    // The first predicted sample should continue the wave without a jump, near -0.054.
    EXPECT_NEAR(predicted[65], std::sin(0.05 * 65) * 0.5, 0.005);
}

TEST_F(AudioInputTest, HeadersThatCannotBeRightAreRefused) {
    std::string noChannels = pcmFormat(1, 48000, 16);
    // Bytes 2 and 3 of the format chunk are the little-endian channel count: clearing the low byte
    // turns 1 into 0, and 0xFF in both makes 65535.
    noChannels[2] = 0;
    std::string tooMany = pcmFormat(1, 48000, 16);
    tooMany[2] = char(0xFF);
    tooMany[3] = char(0xFF);
    std::string odd = pcmFormat(1, 48000, 12);
    std::string noRate = pcmFormat(1, 0, 16);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The LIST header claims 0x7FFFFFF0 bytes and nothing follows it, so the reader must give up
    // instead of finding a data chunk.
    std::string pastTheEnd = riff({{"fmt ", pcmFormat(1, 48000, 16)}});
    pastTheEnd += "LIST";
    le32(pastTheEnd, 0x7FFFFFF0);
    const Case cases[] = {
        {"no channels", riff({{"fmt ", noChannels}, {"data", samples16({1, 2})}})},
        {"65535 channels", riff({{"fmt ", tooMany}, {"data", samples16({1, 2})}})},
        {"12-bit samples", riff({{"fmt ", odd}, {"data", samples16({1, 2})}})},
        {"rate 0", riff({{"fmt ", noRate}, {"data", samples16({1, 2})}})},
        {"short format", riff({{"fmt ", std::string(10, '\0')}, {"data", samples16({1, 2})}})},
        {"chunk past the end", pastTheEnd},
        {"header only", std::string("RIFF\x10\x00\x00\x00WAVE", 12)},
        {"not audio", "just some text, no RIFF here"},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / "bad.wav";
        write(path, c.bytes);
        // Destroyed at the end of each turn, which closes the file before the next case writes to
        // the same path.
        auto opened = openFile(path);
        EXPECT_EQ(opened->format, nullptr) << c.name;
    }
}

TEST_F(AudioInputTest, DownmixingStereoToStereoIsRefusedAndChangesNothing) {
    oe_enc_opt opt;
    opt.channels = 2;
    EXPECT_EQ(setup_downmix(&opt, 2), 0);
    EXPECT_EQ(opt.channels, 2);
    // A refused downmix must not put its own reader in place, so the pointer is still null.
    EXPECT_EQ(opt.read_samples, nullptr);
}

TEST_F(AudioInputTest, BigEndian24BitRawInputDeliversNothing) {
    const fs::path path = dir / "raw.pcm";
    // Two channels of 3 bytes make 6 bytes a frame, so 600 bytes are 100 full frames: the 0 below
    // is not for lack of data.
    write(path, std::string(600, '\x10'));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    oe_enc_opt opt;
    opt.channels = 2;
    opt.rate = 48000;
    opt.samplesize = 24;
    opt.endianness = 1;
    ASSERT_EQ(raw_open(file, &opt, nullptr, 0), 1);
    std::vector<float> out(200);
    EXPECT_EQ(opt.read_samples(opt.readdata, out.data(), 100), 0);
    // The raw reader's state is released with the WAV close function, before the file is closed.
    wav_close(opt.readdata);
    std::fclose(file);
}

}  // namespace
