// The encoder behind the hardware-encoding bridge, and the bridge itself.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "VideoTestHelpers.h"
#include "platform/core/Log.h"
#include "sipengine/video/H264Nal.h"
#include "sipengine/video/HardwareEncodingBridge.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro::video;

namespace {

// Tests the encoder by itself, then the bridge that turns its units into frames for a sink. Units
// records what the encoder hands its delegate and can pass it on, so it can sit between encoder
// and bridge; Frames stands at the far end and copies each frame it is given. Parameter sets and
// coded units arrive by separate calls, and the bridge has to put them together. The encoder gives
// nothing for its first nine frames, and the frame counts in these tests rest on that.
struct Units : H264HwEncoderImplDelegate {
    int parameterSets = 0;
    std::vector<std::pair<std::vector<uint8_t>, bool>> units;
    std::vector<int> unitsAtFrame;  // units received when each frame had been submitted
    // Null when Units is the end of the line. When set, each call is recorded first and then
    // passed on unchanged.
    H264HwEncoderImplDelegate* forward = nullptr;
    void gotSpsPps(std::span<const uint8_t> sps, std::span<const uint8_t> pps) override
    {
        ++parameterSets;
        if (forward) forward->gotSpsPps(sps, pps);
    }
    void gotEncodedData(std::span<const uint8_t> unit, bool key) override
    {
        units.emplace_back(std::vector<uint8_t>(unit.begin(), unit.end()), key);
        if (forward) forward->gotEncodedData(unit, key);
    }
};

struct Frames : EncodedFrameSink {
    std::vector<std::vector<uint8_t>> frames;
    void putEncodedFrame(const uint8_t* bytes, size_t length) override { frames.emplace_back(bytes, bytes + length); }
};

}  // namespace

// The set-up goes in the order configuration, delegate, size, and all of it before the first
// frame.
TEST(HardwareEncoder, SkipsNineFramesThenKeysWithParameterSets)
{
    const auto frames = videotest::patternFrames(640, 360, 12);
    ASSERT_EQ(frames.size(), 12u);
    H264HwEncoderImpl encoder;
    Units units;
    encoder.initWithConfiguration();
    encoder.setDelegate(&units);
    ASSERT_TRUE(encoder.initEncode(640, 360));
    for (int i = 0; i < 9; ++i) encoder.encode(frames[size_t(i)].data.data());
    EXPECT_EQ(units.parameterSets, 0);
    EXPECT_TRUE(units.units.empty());
    // The tenth frame is the first to be coded: it brings the parameter sets once and then a key
    // frame.
    encoder.encode(frames[9].data.data());
    EXPECT_EQ(units.parameterSets, 1);
    ASSERT_GE(units.units.size(), 2u);  // SEI and slice: separate units
    // A key frame comes as several units and only the first is flagged, so the flag marks the
    // start of the key frame and not the slice itself.
    EXPECT_TRUE(units.units[0].second);
    for (size_t i = 1; i < units.units.size(); ++i) EXPECT_FALSE(units.units[i].second);
    // Parameter sets come through gotSpsPps alone; among the units they would be sent twice.
    for (const auto& [unit, key] : units.units) {
        EXPECT_NE(h264::nalType(unit[0]), h264::kSps);
        EXPECT_NE(h264::nalType(unit[0]), h264::kPps);
    }
    encoder.End();
    const size_t before = units.units.size();
    // After End() a frame is ignored and nothing more reaches the delegate.
    encoder.encode(frames[10].data.data());
    EXPECT_EQ(units.units.size(), before);
}

TEST(HardwareEncoder, BaseRateByWidthAndModes)
{
    struct Case {
        int width;
        int32_t rate;
    };
    // 640 gets half the rate of 1280, and 352 a quarter. Widths without an entry of their own,
    // such as 400 and 1000, take the rate of 1280 and not one in between.
    for (const Case c : {Case{1280, 33816576}, Case{640, 16908288}, Case{352, 8454144}, Case{400, 33816576},
                         Case{1000, 33816576}}) {
        EXPECT_EQ(H264HwEncoderImpl::baseRateFor(c.width), c.rate) << c.width;
    }
    H264HwEncoderImpl encoder;
    encoder.initWithConfiguration();
    ASSERT_TRUE(encoder.initEncode(1280, 720));
    // Mode 4 brings the 1280 rate down to a quarter: 33816576 / 4 = 8454144. Modes 0 and 10 then
    // leave that rate as it is.
    encoder.setEncodeBitRate(4);
    EXPECT_EQ(encoder.currentBitRate(), 8454144);
    encoder.setEncodeBitRate(0);
    encoder.setEncodeBitRate(10);
    EXPECT_EQ(encoder.currentBitRate(), 8454144);
    encoder.End();
}

TEST(EncodingBridge, FrameSizesBitModesAndTearDown)
{
    Frames sink;
    HardwareEncodingBridge bridge(&sink);
    bridge.destoryH264Encoder();  // before any set-up: harmless
    bridge.setEncodeBitRate(2);   // no encoder: not remembered
    EXPECT_EQ(bridge.bitMode(), 0);
    bridge.initH264Encoder(1280, 720);
    H264HwEncoderImpl* first = bridge.encoder();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(bridge.buffersAllocated());
    EXPECT_EQ(bridge.encoderWidth(), 0);  // the frame path records the size

    // Captures from here on, so the checks below do not see what the set-up logged.
    plat::log::Capture log;
    const auto frames = videotest::patternFrames(1280, 720, 1);
    ASSERT_EQ(frames.size(), 1u);
    bridge.encodeAvc(frames[0].data.data(), 1280, 720, 1382400);
    EXPECT_TRUE(log.contains("encodeAvc size and buffer do not match: size: 1382400, width: 1280, height: 720"));
    EXPECT_EQ(bridge.encoderWidth(), 1280);
    // The logged message does not stop the frame: it reaches the encoder and is counted.
    EXPECT_EQ(bridge.encoder()->frameCount(), 1);
    // 352 * 288 * 3 / 2 = 152064, so the buffer fits its picture and it is the size itself that is
    // refused.
    std::vector<uint8_t> cif(152064);
    bridge.encodeAvc(cif.data(), 352, 288, 152064);
    EXPECT_TRUE(log.contains("encodeAvc invalid size: 152064"));
    EXPECT_EQ(bridge.encoder()->frameCount(), 1);  // dropped

    bridge.setEncodeBitRate(4);
    // Asking for the mode already set does nothing; the log must show the change once.
    bridge.setEncodeBitRate(4);
    EXPECT_EQ(log.count("H264: setEncodeBitRate mode 4"), 1u);
    EXPECT_EQ(bridge.bitMode(), 4);

    bridge.initH264Encoder(1280, 720);
    EXPECT_EQ(bridge.encoder(), first);  // same size: kept
    bridge.initH264Encoder(640, 480);
    // Only checks that an encoder exists. A new one may land at the address of a freed one, so
    // comparing it with first would prove nothing.
    EXPECT_NE(bridge.encoder(), nullptr);
    bridge.destoryH264Encoder();
    // A second tear-down must find nothing left to release and do no harm.
    bridge.destoryH264Encoder();
    EXPECT_EQ(bridge.encoder(), nullptr);
    EXPECT_FALSE(bridge.buffersAllocated());
    EXPECT_TRUE(bridge.hasStagingPicture());  // kept for the next set-up
}

// Calls the bridge's delegate methods directly, so the unit sizes are chosen here and do not
// depend on the encoder.
TEST(EncodingBridge, ShortKeyUnitIsWithheldAndTheNextCarriesTheParameterSets)
{
    Frames sink;
    HardwareEncodingBridge bridge(&sink);
    bridge.initH264Encoder(1280, 720);
    const std::vector<uint8_t> sps = {0x67, 0x64, 0x00, 0x34}, pps = {0x68, 0xee, 0x3c};
    bridge.gotSpsPps(sps, pps);
    bridge.gotSpsPps(std::vector<uint8_t>(95, 0x67), pps);  // too long for the block: the old one stays
    const std::vector<uint8_t> sei(20, 0x06), slice = {0x65, 0x88, 0x84, 0x21};
    // The 20-byte key unit is held back, but it leaves the parameter sets due: the next unit
    // carries them although its own key flag is false.
    bridge.gotEncodedData(sei, true);
    EXPECT_TRUE(sink.frames.empty());
    bridge.gotEncodedData(slice, false);
    ASSERT_EQ(sink.frames.size(), 1u);
    // SPS and PPS have three-byte start codes and the slice a four-byte one. The withheld SEI does
    // not appear, and the SPS is the first one, not the 95-byte one.
    const std::vector<uint8_t> expected = {0, 0, 1, 0x67, 0x64, 0x00, 0x34, 0, 0, 1, 0x68, 0xee, 0x3c,
                                           0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21};
    EXPECT_EQ(sink.frames[0], expected);
    const std::vector<uint8_t> small = {0x41, 0x9a};
    bridge.gotEncodedData(small, false);  // short non-key units go as they are
    EXPECT_EQ(sink.frames[1], (std::vector<uint8_t>{0, 0, 0, 1, 0x41, 0x9a}));
    // A unit of 490001 bytes is too large to pass on, so the count stays at two.
    bridge.gotEncodedData(std::vector<uint8_t>(490001, 0x41), false);
    EXPECT_EQ(sink.frames.size(), 2u);
}

// 300 raw 720p frames through bridge and encoder, as the video engine hands them.
TEST(EncodingBridge, ThreeHundredFramesMakeAStreamFfprobeReads)
{
    if (!videotest::onPath("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    const auto frames = videotest::patternFrames(1280, 720, 300);
    ASSERT_EQ(frames.size(), 300u);
    Frames sink;
    HardwareEncodingBridge bridge(&sink);
    Units spy;
    // Without this the bridge would get nothing from the encoder and the sink would stay empty.
    spy.forward = &bridge;
    bridge.initH264Encoder(1280, 720);
    std::vector<size_t> framesOut;
    for (const auto& frame : frames) {
        // The spy sees the encoder's output before the bridge does.
        bridge.encoder()->setDelegate(&spy);
        bridge.encodeAvc(frame.data.data(), 1280, 720, int32_t(frame.data.size()));
        framesOut.push_back(sink.frames.size());
    }
    // Done while the spy still exists: it is declared after the bridge and so destroyed before it,
    // and the encoder has been given a pointer to it.
    bridge.destoryH264Encoder();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(framesOut[size_t(i)], 0u);
    // Also protects the access to sink.frames[0] below.
    ASSERT_GT(framesOut[9], 0u);
    // Key frames come 120 frames apart, so the next would be frame 370, beyond the 300 sent.
    EXPECT_EQ(spy.parameterSets, 3);  // frames 10, 130, 250
    // The first output of frame 10 begins with both parameter sets.
    const auto& first = sink.frames[0];
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 4), (std::vector<uint8_t>{0, 0, 1, 0x67}));
    // Key flags only on the first unit of each key frame.
    int keyUnits = 0;
    for (const auto& [unit, key] : spy.units) keyUnits += key;
    EXPECT_EQ(keyUnits, 3);

    testsupport::TempDir dir;
    const auto file = dir / "bridge.h264";
    size_t bytes = 0;
    {
        // The inner block closes the file, so all bytes are written before ffprobe opens it.
        std::ofstream out(file, std::ios::binary);
        for (const auto& f : sink.frames) {
            out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
            bytes += f.size();
        }
    }
    const auto probe = testsupport::runCommand(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=profile,width,height,has_b_frames,nb_read_frames -of default=nw=1 '" + file.string() + "' 2>&1");
    ASSERT_EQ(probe.status, 0) << probe.output;
    EXPECT_NE(probe.output.find("profile=High"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("width=1280"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("height=720"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("has_b_frames=0"), std::string::npos) << probe.output;
    // 300 frames less the nine skipped at the start. ffprobe decodes the stream to count them, so
    // a broken frame could show here.
    EXPECT_NE(probe.output.find("nb_read_frames=291"), std::string::npos) << probe.output;
    const auto keys = testsupport::runCommand("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame,pict_type "
                                              "-of csv=p=0 '" + file.string() + "' 2>&1");
    ASSERT_EQ(keys.status, 0);
    std::istringstream lines(keys.output);
    std::string line;
    int index = 0, lastKey = -1, widest = 0, bFrames = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // A row starts with the key flag, so "1," marks a key frame. Frames 130 and 250 have index
        // 120 and 240 in the output, which makes the widest gap 120.
        if (line.rfind("1,", 0) == 0) {
            if (lastKey >= 0) widest = std::max(widest, index - lastKey);
            lastKey = index;
        }
        bFrames += line.find('B') != std::string::npos;
        ++index;
    }
    EXPECT_EQ(index, 291);
    EXPECT_LE(widest, 120);
    EXPECT_EQ(bFrames, 0);
    // 291 frames at 15 per second last 19.4 seconds, so 507 kbit/s is about 1229475 bytes. The
    // tolerance of 15 percent allows roughly 431 to 583 kbit/s.
    const double kbps = double(bytes) * 8 / (291.0 / 15.0) / 1000.0;
    EXPECT_NEAR(kbps, 507.0, 507.0 * 0.15) << bytes << " bytes";
}
