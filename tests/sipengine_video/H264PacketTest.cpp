// RFC 6184 packetising and reassembly, and what a peer's broken packets do.

#include <gtest/gtest.h>

#include "VideoTestHelpers.h"
#include "sipengine/video/H264Depacketizer.h"
#include "sipengine/video/H264Nal.h"
#include "sipengine/video/H264Packetizer.h"

using namespace lumoro::video;

namespace {

// Sends encoded pictures through packetizer and depacketizer and compares the units, then feeds
// the depacketizer hand-made payloads that it must refuse. The payloads of one picture travel as
// spans, which own nothing, so the vectors they view must outlive the call to assemble. Results
// are compared in normalised form, because start codes are not part of the packets. The last test
// checks the Annex-B splitter that this normalising rests on.
std::vector<std::span<const uint8_t>> spans(const std::vector<std::vector<uint8_t>>& payloads)
{
    return {payloads.begin(), payloads.end()};
}

// The units of an access unit, each with a four-byte start code.
std::vector<uint8_t> normalised(std::span<const uint8_t> annexB)
{
    // A packet does not say how long the start code was, so the original is rewritten with start
    // codes of one length before it is compared with the reassembled picture.
    std::vector<uint8_t> out;
    for (const auto& unit : h264::splitAnnexB(annexB)) h264::appendUnit(out, unit);
    return out;
}

}  // namespace

TEST(H264Packets, RealPicturesSurviveTheRoundTripWithinThePayloadLimit)
{
    const auto pictures = videotest::encodedPattern(640, 360, 20, 2000000);
    ASSERT_GE(pictures.size(), 15u);
    H264Packetizer packetizer;
    H264Depacketizer depacketizer;
    bool sawFragments = false, sawAggregate = false;
    for (const auto& picture : pictures) {
        const auto payloads = packetizer.packetize(picture.annexB);
        ASSERT_FALSE(payloads.empty());
        for (const auto& payload : payloads) {
            EXPECT_LE(payload.size(), kMaxVideoPayload);
            // The low five bits of the first payload byte give the packet type. The flags prove
            // that the pictures really used both forms; with small single units alone the round
            // trip would pass without testing either.
            sawFragments |= h264::nalType(payload[0]) == h264::kFuA;
            sawAggregate |= h264::nalType(payload[0]) == h264::kStapA;
        }
        const auto result = depacketizer.assemble(spans(payloads));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.annexB, normalised(picture.annexB));
    }
    EXPECT_TRUE(sawFragments);
    EXPECT_TRUE(sawAggregate);  // SPS and PPS travel together
}

TEST(H264Packets, BrokenPayloadsAreRefusedWithAReason)
{
    using P = std::vector<std::vector<uint8_t>>;
    struct Case {
        const char* name;
        P payloads;
    };
    // In the FU-A rows 0x7c marks the fragment (type 28). The next byte holds the start bit 0x80,
    // the end bit 0x40 and the unit type: 0x85 starts a type 5 unit, 0x05 continues it, 0x45 ends
    // it, 0xc5 claims both. In the STAP-A rows 0x18 is followed by two-byte lengths: 00 10 claims
    // 16 bytes where two follow.
    const Case cases[] = {
        {"empty payload", {{}}},
        {"reserved type 0", {{0x00, 0x11}}},
        {"reserved type 30", {{0x1e, 0x11}}},
        {"reserved type 31", {{0x1f, 0x11}}},
        {"STAP-B", {{0x19, 0x00, 0x01, 0x41}}},
        {"FU-B", {{0x1d, 0x85, 0x11}}},
        {"forbidden bit", {{0xe5, 0x11}}},
        {"STAP-A length past the end", {{0x18, 0x00, 0x10, 0x67, 0x42}}},
        {"STAP-A zero length", {{0x18, 0x00, 0x00, 0x00, 0x01, 0x67}}},
        {"STAP-A cut length", {{0x18, 0x00, 0x02, 0x67, 0x42, 0x00}}},
        {"STAP-A holding a STAP-A", {{0x18, 0x00, 0x02, 0x18, 0x42}}},
        {"FU-A without start", {{0x7c, 0x05, 0x11}, {0x7c, 0x45, 0x22}}},
        {"FU-A without end", {{0x7c, 0x85, 0x11}, {0x7c, 0x05, 0x22}}},
        {"FU-A start twice", {{0x7c, 0x85, 0x11}, {0x7c, 0x85, 0x22}, {0x7c, 0x45, 0x33}}},
        {"FU-A start and end", {{0x7c, 0xc5, 0x11}}},
        {"FU-A type changes", {{0x7c, 0x85, 0x11}, {0x7c, 0x41, 0x22}}},
        {"FU-A too short", {{0x7c}}},
        {"FU-A of reserved type", {{0x7c, 0x80, 0x11}, {0x7c, 0x40, 0x11}}},
        {"unit inside an open FU-A", {{0x7c, 0x85, 0x11}, {0x41, 0x22}}},
    };
    // One depacketizer serves all cases, so a fragment left open by one row must not affect the
    // next.
    H264Depacketizer depacketizer;
    for (const auto& c : cases) {
        const auto result = depacketizer.assemble(spans(c.payloads));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
        // A refused picture gives no partial output, even when earlier units in it were good.
        EXPECT_TRUE(result.annexB.empty()) << c.name;
    }
}

TEST(H264Packets, PicturesAboveTheLimitAreRefused)
{
    H264Depacketizer depacketizer(2000);
    std::vector<std::vector<uint8_t>> payloads;
    payloads.push_back({0x7c, 0x85});
    // 900 bytes in total, two of them FU-A headers, leaving 898 of picture data. Four such
    // payloads make 3592 bytes, above the limit of 2000.
    payloads.back().resize(900, 0x11);
    for (int i = 0; i < 3; ++i) {
        payloads.push_back({0x7c, static_cast<uint8_t>(i == 2 ? 0x45 : 0x05)});
        payloads.back().resize(900, 0x22);
    }
    const auto big = depacketizer.assemble(spans(payloads));
    EXPECT_FALSE(big.ok);
    EXPECT_NE(big.error.find("larger"), std::string::npos);
    // Two fragments hold 1796 bytes and fit. The second has to get the end bit (0x45), or the unit
    // would be refused as unfinished. The same depacketizer accepts it after its refusal.
    payloads.resize(2);
    payloads[1][1] = 0x45;
    EXPECT_TRUE(depacketizer.assemble(spans(payloads)).ok);
}

TEST(H264Packets, SplittingKeepsUnitsWithoutTheirStartCodes)
{
    // Covers the awkward spots: a stray byte before the first start code, a three-byte code
    // between units, and four zeros before a 1, where the extra zero must not be added to the
    // second unit.
    const std::vector<uint8_t> stream = {0xff, 0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xce, 0, 0, 0, 0, 1, 0x65, 0x88};
    const auto units = h264::splitAnnexB(stream);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(units[0].begin(), units[0].end()), (std::vector<uint8_t>{0x67, 0x42}));
    EXPECT_EQ(std::vector<uint8_t>(units[1].begin(), units[1].end()), (std::vector<uint8_t>{0x68, 0xce}));
    EXPECT_EQ(std::vector<uint8_t>(units[2].begin(), units[2].end()), (std::vector<uint8_t>{0x65, 0x88}));
    EXPECT_TRUE(h264::containsIdr(stream));
    // Two zeros are too short for a start code, so there is no unit.
    EXPECT_TRUE(h264::splitAnnexB(std::vector<uint8_t>{0, 0}).empty());
}
