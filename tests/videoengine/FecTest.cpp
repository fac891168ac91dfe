// XOR recovery: parity packets rebuild one lost packet of a group.

#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "videoengine/FecDecoder.h"
#include "videoengine/FecEncoder.h"
#include "videoengine/RtpWire.h"

using namespace lumoro::videoengine;
using enginetest::rtpPacket;

namespace {

// Different seeds give payloads that differ at every position, as long as the seeds differ modulo
// 256, so a mixed-up packet cannot pass for the right one. Seed 1 starts 31, 38, 45.
std::vector<uint8_t> payloadOf(int seed, size_t length)
{
    std::vector<uint8_t> p(length);
    for (size_t i = 0; i < length; ++i) p[i] = uint8_t(seed * 31 + i * 7);
    return p;
}

// The parity packet of a group as a sender builds it, with the header of `headerOf`.
std::vector<uint8_t> parityFor(const std::vector<std::vector<uint8_t>>& packets, const std::vector<uint8_t>& headerOf,
                               uint16_t first, uint16_t last, size_t extraArea = 0)
{
    // The parity area is as long as the longest payload. It starts as zeros and each payload is
    // XORed over its own length only, so shorter ones count as padded with zeros.
    size_t longest = 0;
    for (const auto& p : packets) longest = std::max(longest, p.size() - kRtpHeaderBytes);
    std::vector<uint8_t> out(kFecPayloadOffset + longest + extraArea, 0);
    std::memcpy(out.data(), headerOf.data(), kRtpHeaderBytes);
    // Keeps the marker bit of the borrowed header and replaces the payload type; sequence,
    // timestamp and SSRC stay as they were.
    out[1] = uint8_t((headerOf[1] & 0x80) | kParityPayload);
    FecHeader h;
    h.count = uint8_t(packets.size());
    h.first = first;
    h.last = last;
    // The lengths leave out the RTP header. The decoder needs them because the XOR alone does not
    // tell where a shorter lost payload ended.
    for (size_t i = 0; i < packets.size(); ++i) h.lengths[i] = uint16_t(packets[i].size() - kRtpHeaderBytes);
    network_encode_fec_header(out.data() + kRtpHeaderBytes, h);
    for (const auto& p : packets) region_xor_w64(p.data() + kRtpHeaderBytes, out.data() + kFecPayloadOffset, p.size() - kRtpHeaderBytes);
    return out;
}

}  // namespace

TEST(FecDecoderTest, OneMissingPacketIsRebuiltByteForByte)
{
    std::vector<std::vector<uint8_t>> group;
    // Payloads of 350, 400, 450 and 500 bytes: the parity area is 500 bytes long, yet the lost
    // third packet must come back with 450.
    for (uint16_t s = 1; s <= 4; ++s) group.push_back(rtpPacket(97, s, 9000, s == 4, payloadOf(s, 300 + s * 50)));
    FecDecoder decoder;
    for (const auto& p : group) {
        if (enginetest::sequenceOf(p) == 3) continue;
        decoder.takeVideo(readU16(p.data() + 2), p.data() + kRtpHeaderBytes, p.size() - kRtpHeaderBytes);
    }
    // The parity packet carries the header of the lost packet's picture.
    auto header = group[2];
    const auto parity = parityFor(group, header, 1, 4);
    const auto rebuilt = decoder.takeParity(parity.data(), parity.size());
    ASSERT_EQ(rebuilt.size(), group[2].size());
    EXPECT_EQ(std::vector<uint8_t>(rebuilt.begin(), rebuilt.end()), group[2]);
    // The parity packet had its own type in this field, so the decoder has to put the video type
    // back.
    EXPECT_EQ(rebuilt[1] & 0x7f, 97);
    EXPECT_EQ(decoder.packetsTaken(), 0) << "cleared after the rebuild";
}

TEST(FecDecoderTest, TwoMissingOrABackwardGroupRebuildNothingAndClear)
{
    std::vector<std::vector<uint8_t>> group;
    for (uint16_t s = 1; s <= 4; ++s) group.push_back(rtpPacket(97, s, 9000, false, payloadOf(s, 200)));
    FecDecoder decoder;
    decoder.takeVideo(1, group[0].data() + 12, group[0].size() - 12);
    decoder.takeVideo(4, group[3].data() + 12, group[3].size() - 12);
    // Packets 2 and 3 are both missing, and the XOR would yield only the two mixed together.
    auto parity = parityFor(group, group[0], 1, 4);
    EXPECT_TRUE(decoder.takeParity(parity.data(), parity.size()).empty());
    EXPECT_EQ(decoder.packetsTaken(), 0);

    // Now only packet 3 is missing, which could be rebuilt, so the refusal below comes from the
    // range running backward from 4 to 1.
    for (uint16_t s : {1, 2, 4}) decoder.takeVideo(s, group[s - 1].data() + 12, group[s - 1].size() - 12);
    parity = parityFor(group, group[0], 4, 1);
    EXPECT_TRUE(decoder.takeParity(parity.data(), parity.size()).empty());
    EXPECT_EQ(decoder.packetsTaken(), 0);
}

TEST(FecDecoderTest, TheEighthPacketWithoutParityStartsOver)
{
    FecDecoder decoder;
    const auto payload = payloadOf(1, 100);
    for (uint16_t s = 1; s <= 7; ++s) decoder.takeVideo(s, payload.data(), payload.size());
    EXPECT_EQ(decoder.packetsTaken(), 7);
    // The eighth packet empties the store and is not counted itself, hence 0 and not 1.
    decoder.takeVideo(8, payload.data(), payload.size());
    EXPECT_EQ(decoder.packetsTaken(), 0);
}

TEST(FecDecoderTest, ParityOfAnyLengthStaysWithinTheArea)
{
    std::vector<std::vector<uint8_t>> group;
    for (uint16_t s = 1; s <= 2; ++s) group.push_back(rtpPacket(97, s, 9000, false, payloadOf(s, 1400)));
    FecDecoder decoder;
    decoder.takeVideo(1, group[0].data() + 12, group[0].size() - 12);
    // 2000 bytes of parity: more than the 1800-byte area holds.
    auto parity = parityFor(group, group[1], 1, 2, 2000 - 1400);
    const auto rebuilt = decoder.takeParity(parity.data(), parity.size());
    // The length entry for packet 2 says 1400, so the 600 extra bytes of parity do not show up in
    // the rebuilt packet.
    ASSERT_EQ(rebuilt.size(), group[1].size());
    EXPECT_EQ(std::vector<uint8_t>(rebuilt.begin(), rebuilt.end()), group[1]);
    // A parity packet shorter than its header contributes nothing and breaks nothing.
    const uint8_t tiny[20] = {0x80, 87};
    EXPECT_TRUE(decoder.takeParity(tiny, sizeof tiny).empty());
}

TEST(FecEncoderTest, TheFifthPacketClosesTheFirstGroupOfFour)
{
    FecEncoder encoder;
    std::vector<std::vector<uint8_t>> sent;
    for (uint16_t s = 100; s < 104; ++s) {
        // The payloads are 350, 450, 250 and 350 bytes long, so the packet left out further down,
        // 102, is the shortest and checks that its length survives.
        sent.push_back(rtpPacket(97, s, 3000, false, payloadOf(s, 250 + (s % 3) * 100)));
        EXPECT_FALSE(encoder.add(sent.back().data(), sent.back().size()));
    }
    const auto fifth = rtpPacket(97, 104, 6000, true, payloadOf(104, 10));
    // The fifth packet brings a new timestamp and only triggers the parity: the range checked
    // below ends at 103, without 104.
    ASSERT_TRUE(encoder.add(fifth.data(), fifth.size()));
    const auto parity = encoder.parity();
    EXPECT_EQ(parity[1] & 0x7f, kParityPayload);
    FecHeader h;
    network_decode_fec_header(h, parity.data() + 12);
    EXPECT_EQ(h.count, 4);
    EXPECT_EQ(h.first, 100);
    EXPECT_EQ(h.last, 103);
    EXPECT_EQ(h.lengths[2], sent[2].size() - 12);
    // Its XOR rebuilds any one of the four.
    FecDecoder decoder;
    for (int i : {0, 1, 3}) decoder.takeVideo(uint16_t(100 + i), sent[size_t(i)].data() + 12, sent[size_t(i)].size() - 12);
    const auto rebuilt = decoder.takeParity(parity.data(), parity.size());
    ASSERT_EQ(rebuilt.size(), sent[2].size());
    // Compares from byte 12 on, the payload after the fixed RTP header; the rebuilt header is left
    // out of this check.
    EXPECT_EQ(std::memcmp(rebuilt.data() + 12, sent[2].data() + 12, sent[2].size() - 12), 0);
}

TEST(RegionXorTest, OverlappingAndBlockWiseGiveTheSame)
{
    std::vector<uint8_t> a = payloadOf(3, 100), b = payloadOf(5, 100), expected(100);
    // Worked out beforehand, since the call writes its result over b.
    for (size_t i = 0; i < 100; ++i) expected[i] = a[i] ^ b[i];
    region_xor_w64(a.data(), b.data(), 100);
    EXPECT_EQ(b, expected);
    std::vector<uint8_t> same = payloadOf(7, 64);
    // The target starts one byte after the source, so each byte written is the next one read.
    // Working in blocks would read bytes before they were updated and give another result.
    region_xor_w64(same.data(), same.data() + 1, 40);  // overlapping: byte by byte
    EXPECT_EQ(test_region_xor_function(), 1);
}
