// The hardware H.264 decoder class on an ffmpeg-made stream: its pictures
// against ffmpeg's own decode, one session until it is cleared, and the
// input it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sipengine/video/H264HwDecoderImpl.h"
#include "sipengine/video/H264Nal.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro::video;
namespace h264 = lumoro::video::h264;

namespace {

// Makes a stream with ffmpeg, decodes it both with ffmpeg and with H264HwDecoderImpl, and compares
// the pictures. The fixture reads both files back with readFile and splits the stream into what
// the decoder takes: bare SPS and PPS for the set-up, and slices with a length in front for
// decoding. A session must be open before a picture can be decoded, and it stays the same until it
// is cleared. Picture i of the stream is held against picture i of the raw file, which works
// because the stream has no B-frames.
std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double psnr(const uint8_t* a, const uint8_t* b, size_t size)
{
    double squared = 0;
    for (size_t i = 0; i < size; ++i) squared += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
    // Equal pictures would divide by zero below; 99 stands above any threshold used here.
    // Otherwise, samples that are all off by 2 give about 42.1 dB and pass the limit of 40, while
    // samples all off by 3 give about 38.6 dB and fail.
    if (squared == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * double(size) / squared);
}

// A 320 x 240 test picture of 30 frames from ffmpeg, as Annex-B, and ffmpeg's decode of it.
class HardwareDecoderTest : public ::testing::Test {
protected:
    // Runs before each test and writes both files anew. A skip or a failed assertion here keeps
    // the test body from running, so the tests can rely on filled members.
    void SetUp() override
    {
        if (!testsupport::FfmpegProcess::available()) GTEST_SKIP() << "ffmpeg is not installed";
        folder_ = testsupport::sandboxHome() / "hwdecoder";
        std::filesystem::create_directories(folder_);
        const auto stream = folder_ / "pattern.h264", raw = folder_ / "pattern.yuv";
        testsupport::FfmpegProcess encode;
        // No B-frames (-bf 0) means that decoding order is display order. A group of 10 (-g) puts
        // several key frames into the 30 pictures, so the one session has to carry on across them.
        ASSERT_TRUE(encode.start({"-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-frames:v", "30", "-c:v",
                                  "libx264", "-bf", "0", "-g", "10", "-pix_fmt", "yuv420p", "-f", "h264",
                                  stream.string()}));
        ASSERT_TRUE(encode.waitForExit(60));
        ASSERT_EQ(encode.exitStatus(), 0) << encode.output();
        testsupport::FfmpegProcess decode;
        ASSERT_TRUE(decode.start({"-y", "-i", stream.string(), "-f", "rawvideo", "-pix_fmt", "yuv420p", raw.string()}));
        ASSERT_TRUE(decode.waitForExit(60));
        ASSERT_EQ(decode.exitStatus(), 0) << decode.output();
        annexB_ = readFile(stream);
        reference_ = readFile(raw);
        for (auto unit : h264::splitAnnexB(annexB_)) {
            if (unit.empty()) continue;
            const uint8_t type = h264::nalType(unit[0]);
            // Keeps the first SPS and PPS only; repeats are skipped, as are other units such as
            // SEI. Each slice counts as one picture, which the test checks by expecting 30 of
            // them.
            if (type == h264::kSps && sps_.empty()) sps_.assign(unit.begin(), unit.end());
            else if (type == h264::kPps && pps_.empty()) pps_.assign(unit.begin(), unit.end());
            else if (type == h264::kSlice || type == h264::kIdr) pictures_.push_back(lengthPrefixed(unit));
        }
        ASSERT_FALSE(sps_.empty());
        ASSERT_FALSE(pps_.empty());
    }

    // Replaces the start code with the unit's length in four bytes, high byte first: 300 bytes
    // give 00 00 01 2c.
    static std::vector<uint8_t> lengthPrefixed(std::span<const uint8_t> unit)
    {
        std::vector<uint8_t> out = {uint8_t(unit.size() >> 24), uint8_t(unit.size() >> 16), uint8_t(unit.size() >> 8),
                                    uint8_t(unit.size())};
        out.insert(out.end(), unit.begin(), unit.end());
        return out;
    }
    // The packet is given a pointer into the caller's vector, so that vector must stay alive and
    // unchanged while the packet is used.
    static VideoPacket packetOf(const std::vector<uint8_t>& bytes)
    {
        VideoPacket packet(int64_t(bytes.size()));
        packet.buffer = bytes.data();
        return packet;
    }

    std::filesystem::path folder_;
    std::vector<uint8_t> annexB_, reference_, sps_, pps_;
    std::vector<std::vector<uint8_t>> pictures_;
};

}  // namespace

TEST_F(HardwareDecoderTest, DecodesTheStreamToFfmpegsPictures)
{
    // 115200 bytes for one 4:2:0 picture; i times this is where picture i starts in the raw file.
    constexpr size_t kPictureBytes = 320 * 240 * 3 / 2;
    ASSERT_EQ(pictures_.size(), 30u);
    ASSERT_EQ(reference_.size(), 30 * kPictureBytes);
    H264HwDecoderImpl decoder;
    EXPECT_TRUE(decoder.initH264Decoder(int64_t(sps_.size()), sps_.data(), int64_t(pps_.size()), pps_.data()));
    // The session is what counts, not the return value: the set-up also returns true for the
    // unusable parameter sets in the next test.
    ASSERT_TRUE(decoder.hasSession());
    for (size_t i = 0; i < pictures_.size(); ++i) {
        const auto picture = decoder.decode(packetOf(pictures_[i]));
        ASSERT_TRUE(picture) << "picture " << i;
        ASSERT_EQ(picture->width, 320);
        ASSERT_EQ(picture->height, 240);
        ASSERT_EQ(picture->planes.size(), kPictureBytes);
        EXPECT_GT(psnr(picture->planes.data(), reference_.data() + i * kPictureBytes, kPictureBytes), 40.0)
            << "picture " << i;
    }
    // Cleared, it decodes nothing until it is set up again.
    decoder.clearH264Deocder();
    EXPECT_FALSE(decoder.hasSession());
    EXPECT_TRUE(decoder.sessionSps().empty());
    EXPECT_FALSE(decoder.decode(packetOf(pictures_[0])));
    EXPECT_TRUE(decoder.initH264Decoder(int64_t(sps_.size()), sps_.data(), int64_t(pps_.size()), pps_.data()));
    EXPECT_TRUE(decoder.decode(packetOf(pictures_[0])));
}

TEST_F(HardwareDecoderTest, KeepsItsFirstSessionAndRefusesAnnexBAndBrokenInput)
{
    H264HwDecoderImpl decoder;
    decoder.initH264Decoder(int64_t(sps_.size()), sps_.data(), int64_t(pps_.size()), pps_.data());
    std::vector<uint8_t> otherSps = sps_;
    // Byte 3 of an SPS, after the unit header, profile and constraint bytes, is the level. One
    // changed bit makes the two sets differ without changing their length.
    otherSps[3] ^= 1;  // another level
    decoder.initH264Decoder(int64_t(otherSps.size()), otherSps.data(), int64_t(pps_.size()), pps_.data());
    EXPECT_EQ(decoder.sessionSps(), sps_) << "a second set-up replaced the open session";

    // The first picture with a start code in place of its length.
    std::vector<uint8_t> annexB = pictures_[0];
    // Read as a length, 00 00 00 01 says one byte, which does not match the unit that follows.
    annexB[0] = 0, annexB[1] = 0, annexB[2] = 0, annexB[3] = 1;
    EXPECT_FALSE(decoder.decode(packetOf(annexB)));
    // Three bytes cannot even hold the four-byte length.
    std::vector<uint8_t> cut(pictures_[0].begin(), pictures_[0].begin() + 3);
    EXPECT_FALSE(decoder.decode(packetOf(cut)));
    EXPECT_FALSE(decoder.decode(VideoPacket(100)));  // no bytes behind it
    EXPECT_FALSE(decoder.decode(VideoPacket()));
    // Refusals leave the session working.
    EXPECT_TRUE(decoder.decode(packetOf(pictures_[0])));

    H264HwDecoderImpl unset;
    // A two-byte SPS and no PPS: the call reports success but opens no session, and decoding
    // yields nothing.
    EXPECT_TRUE(unset.initH264Decoder(2, sps_.data(), 0, nullptr));
    EXPECT_FALSE(unset.hasSession());
    EXPECT_FALSE(unset.decode(packetOf(pictures_[0])));
}
