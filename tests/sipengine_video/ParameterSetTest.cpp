// The parameter-set reader: sizes, emulation prevention, the scanner and scaling lists.

#include <gtest/gtest.h>

#include "VideoTestHelpers.h"
#include "sipengine/video/H264Nal.h"
#include "sipengine/video/H264ParameterSets.h"

using namespace lumoro::video;

namespace {

// Writes syntax elements most significant bit first.
struct BitWriter {
    std::vector<uint8_t> bytes;
    // Bits written so far, not bytes; a multiple of 8 means the next bit opens a new zeroed byte.
    int bits = 0;
    void put(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> (bits % 8));
            ++bits;
        }
    }
    // Exp-Golomb code: v + 1 in binary behind as many zeros as it has bits after its first. For v
    // = 79, x = 80 is 1010000, so six zeros go in front; v = 0 is the single bit 1.
    void ue(uint32_t v)
    {
        const uint64_t x = uint64_t(v) + 1;
        int len = 0;
        while ((x >> len) > 1) ++len;
        put(0, len);
        put(uint32_t(x), len + 1);
    }
    // Signed values alternate onto the unsigned code: 1 becomes 1, -1 becomes 2, and -8 becomes
    // 16.
    void se(int32_t v) { ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * v)); }
};

// Baseline SPS payload up to the VUI flag.
std::vector<uint8_t> spsPayload(int profile, int widthMbs, int heightUnits, bool frameOnly, bool scaling = false)
{
    // The fields carry no lengths or tags, so one left out or out of order shifts all that follow.
    // The NAL header byte is not part of the payload.
    BitWriter w;
    w.put(uint32_t(profile), 8);
    w.put(0, 8);    // constraint flags and reserved bits
    w.put(40, 8);   // level
    w.ue(0);        // seq_parameter_set_id
    // Only the High profile branch carries chroma format, bit depths and scaling lists; a Baseline
    // reader goes straight on to the frame number length.
    if (profile == 100) {
        w.ue(1);    // chroma_format_idc
        w.ue(0);
        w.ue(0);
        w.put(0, 1);
        w.put(scaling ? 1 : 0, 1);
        if (scaling) {
            w.put(1, 1);  // list 0 present
            // A list starts from scale 8, so a delta of -8 gives 0 at the first entry and ends the
            // list there.
            w.se(-8);     // nextScale 0 at j = 0: the default list
            for (int i = 1; i < 8; ++i) w.put(0, 1);
        }
    }
    w.ue(0);        // log2_max_frame_num_minus4
    // Type 2 has no further fields of its own, so the reference frame count comes next.
    w.ue(2);        // pic_order_cnt_type
    w.ue(1);        // max_num_ref_frames
    w.put(0, 1);
    // Sizes are stored minus one: 80 macroblocks are written as 79.
    w.ue(uint32_t(widthMbs - 1));
    w.ue(uint32_t(heightUnits - 1));
    w.put(frameOnly ? 1 : 0, 1);
    // The frame/field adaptive flag exists only when the stream is not frames only.
    if (!frameOnly) w.put(0, 1);
    w.put(1, 1);    // direct_8x8_inference_flag
    w.put(0, 1);    // cropping
    w.put(0, 1);    // vui
    w.put(1, 1);    // stop bit
    return w.bytes;
}

// Expects a payload without its NAL header byte. A failed read marks the test but still returns
// the struct, zeroed beforehand.
h264_sps_t parseSps(const std::vector<uint8_t>& payload)
{
    BitReader reader;
    h264_sps_t sps{};
    EXPECT_TRUE(reader.load(payload.data(), payload.size()));
    EXPECT_EQ(h264dec_seq_parameter_set(&reader, &sps), 0);
    return sps;
}

}  // namespace

TEST(ParameterSets, SizesAndFormatOfSequenceParameterSets)
{
    struct Case {
        int profile, widthMbs, heightUnits;
        bool frameOnly;
        int width, height, format;
    };
    // A macroblock is 16 pixels: 80 * 16 = 1280 and 45 * 16 = 720. With fields, 34 units count
    // double: 34 * 2 * 16 = 1088. The format is 1 for frames only, else 0.
    const Case cases[] = {
        {66, 80, 45, true, 1280, 720, 1},
        {66, 120, 68, true, 1920, 1088, 1},   // 1080p codes 1088 rows; cropping is not applied
        {66, 80, 34, false, 1280, 1088, 0},   // fields: twice the map units
        {100, 40, 23, true, 640, 368, 1},
    };
    for (const auto& c : cases) {
        const auto sps = parseSps(spsPayload(c.profile, c.widthMbs, c.heightUnits, c.frameOnly));
        EXPECT_EQ(h264_get_width(&sps), c.width);
        EXPECT_EQ(h264_get_height(&sps), c.height);
        EXPECT_EQ(h264_get_format(&sps), c.format);
        // The -1 must survive the call: it reports 0 and leaves the output untouched.
        float rate = -1;
        EXPECT_EQ(h264_get_framerate(&rate, &sps), 0);  // the VUI is not read
        EXPECT_EQ(rate, -1);
    }
}

TEST(ParameterSets, OurEncodersParameterSetsRead)
{
    const auto pictures = videotest::encodedPattern(1280, 720, 1);
    ASSERT_FALSE(pictures.empty());
    const auto units = h264::splitAnnexB(pictures[0].annexB);
    ASSERT_FALSE(units.empty());
    ASSERT_EQ(h264::nalType(units[0][0]), h264::kSps);
    // Skips the NAL header byte, which the SPS reader does not expect.
    const auto sps = parseSps({units[0].begin() + 1, units[0].end()});
    EXPECT_EQ(sps.profile_idc, 100);
    EXPECT_EQ(sps.level_idc, 52);
    EXPECT_EQ(h264_get_width(&sps), 1280);
    EXPECT_EQ(h264_get_height(&sps), 720);
    ASSERT_EQ(h264::nalType(units[1][0]), h264::kPps);
    BitReader reader;
    ASSERT_TRUE(reader.load(units[1].data() + 1, units[1].size() - 1));
    h264_pps_t pps{};
    EXPECT_EQ(h264dec_picture_parameter_set(&reader, &pps), 0);
    EXPECT_EQ(pps.entropy_coding_mode_flag, 1);  // CABAC in High profile
    EXPECT_EQ(pps.transform_8x8_mode_flag, 1);
}

TEST(ParameterSets, EmulationPreventionBytesAreRemoved)
{
    // The 3 after two zeros is an escape byte and is dropped on load, so six bytes become five, or
    // 40 bits.
    const uint8_t payload[] = {0x12, 0x00, 0x00, 0x03, 0x01, 0x34};
    BitReader reader;
    ASSERT_TRUE(reader.load(payload, sizeof payload));
    EXPECT_EQ(reader.bytes, (std::vector<uint8_t>{0x12, 0x00, 0x00, 0x01, 0x34}));
    EXPECT_EQ(reader.bitLength, 40u);
    EXPECT_EQ(reader.get_bits(8), 0x12u);
    EXPECT_EQ(reader.get_bits(32), 0x00000134u);
    EXPECT_EQ(reader.get_bits(8), 0u);  // nothing past the end
}

TEST(ParameterSets, ScannerFindsSpsPpsAndTheSliceAfterThem)
{
    // The SPS takes 4 + 3 = 7 bytes and the PPS 4 + 4 = 8, since the lengths include the start
    // codes. The slice begins at 15, behind a three-byte start code.
    const std::vector<uint8_t> withSlice = {0, 0, 0, 1, 0x67, 0x42, 0x11, 0, 0, 0, 1, 0x68, 0xce, 0x3c, 0x80,
                                            0, 0, 1, 0x65, 0x88, 0x84};
    h264_scan_t scan;
    const int32_t found = h264get_sps_and_pps(&scan, withSlice.data(), int32_t(withSlice.size()));
    EXPECT_GE(found, 0);
    EXPECT_EQ(scan.sps_start, 0);
    EXPECT_EQ(scan.sps_length, 7);
    EXPECT_EQ(scan.pps_start, 7);
    EXPECT_EQ(scan.pps_length, 8);
    // The first 15 bytes stop right where the slice would begin; with no unit after the PPS the
    // scan reports not found.
    const std::vector<uint8_t> withoutSlice(withSlice.begin(), withSlice.begin() + 15);
    h264_scan_t second;
    EXPECT_EQ(h264get_sps_and_pps(&second, withoutSlice.data(), int32_t(withoutSlice.size())), kScanNotFound);
    EXPECT_EQ(h264get_sps_and_pps(nullptr, withSlice.data(), 3), -1);
}

TEST(ParameterSets, ScalingListWithNextScaleZeroTakesTheDefault)
{
    // Had the reader gone on taking deltas after the zero, it would have eaten the flags of the
    // other seven lists and the size would come out wrong.
    const auto sps = parseSps(spsPayload(100, 80, 45, true, true));
    EXPECT_EQ(sps.seq_scaling_matrix_present_flag, 1);
    EXPECT_EQ(sps.seq_scaling_list_present_flag[0], 1);
    EXPECT_EQ(sps.UseDefaultScalingMatrix[0], 1);
    // No further deltas were read: the rest of the SPS still lines up.
    EXPECT_EQ(h264_get_width(&sps), 1280);
    EXPECT_EQ(h264_get_height(&sps), 720);
}

TEST(ParameterSets, NullArgumentsAndByteSwappedCopies)
{
    h264_sps_t sps;
    // A value set beforehand shows that the struct is cleared even when there is no reader.
    sps.profile_idc = 5;
    EXPECT_EQ(h264dec_seq_parameter_set(nullptr, &sps), -1);
    EXPECT_EQ(sps.profile_idc, 0);
    EXPECT_EQ(h264dec_picture_parameter_set(nullptr, nullptr), -1);
    const uint8_t source[] = {1, 2, 3, 4, 5, 6};
    uint8_t out[8] = {};
    // Each group of four bytes is reversed, and the last is filled up with zeros first: 5, 6, 0, 0
    // becomes 0, 0, 6, 5. Six source bytes therefore write eight, and the destination needs room
    // for them.
    memcpy_sps_data(out, source, 6);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 6, 5}));
}
