// The video jitter buffer: order, whole pictures, loss and overflow.

#include <gtest/gtest.h>

#include "sipengine/video/VideoJitterBuffer.h"

using namespace lumoro::video;
using lumoro::media::RtpPacket;

namespace {

// The tag is the second payload byte, so a test can tell which packet ended up where.
RtpPacket packet(uint16_t seq, uint32_t ts, bool marker, uint8_t tag)
{
    RtpPacket p;
    p.payloadType = 97;
    p.sequence = seq;
    p.timestamp = ts;
    p.marker = marker;
    p.payload = {0x41, tag};
    return p;
}

}  // namespace

TEST(VideoJitter, ReordersPacketsAndHandsOutWholePicturesInOrder)
{
    VideoJitterBuffer buffer;
    // A marked packet on its own is a whole picture; popping it makes 65534 the next sequence
    // number due.
    buffer.put(packet(65533, 90000, true, 0), 0);
    ASSERT_TRUE(buffer.pop(0));
    // Picture 1: 65534, 65535; picture 2: 0, 1 (sequence wraps); sent out of order.
    buffer.put(packet(0, 96000, false, 3), 0);
    buffer.put(packet(65535, 93000, true, 2), 0);
    EXPECT_FALSE(buffer.pop(0));  // 65534 missing, nothing older to give up for
    buffer.put(packet(65534, 93000, false, 1), 1);
    buffer.put(packet(1, 96000, true, 4), 1);
    buffer.put(packet(1, 96000, true, 4), 1);  // duplicate
    auto first = buffer.pop(2);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->payloads.size(), 2u);
    EXPECT_EQ(first->payloads[0][1], 1);
    EXPECT_EQ(first->payloads[1][1], 2);
    EXPECT_FALSE(first->lossBefore);
    auto second = buffer.pop(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->timestamp, 96000u);
    EXPECT_EQ(second->payloads[0][1], 3);
    EXPECT_FALSE(buffer.pop(2));
    EXPECT_EQ(buffer.stats().duplicates, 1u);
    // 65535 already went out with picture 1, and the last packet handed out is 1, so across the
    // wrap it lies two behind: late, not a duplicate.
    buffer.put(packet(65535, 93000, true, 9), 3);  // late
    EXPECT_EQ(buffer.stats().late, 1u);
}

TEST(VideoJitter, AnIncompletePictureIsGivenUpAfterTheLossWait)
{
    VideoJitterBuffer buffer(VideoJitterConfig{100, 60, 3000});
    buffer.put(packet(10, 0, true, 1), 0);
    ASSERT_TRUE(buffer.pop(0));
    buffer.put(packet(11, 3000, false, 2), 10);
    buffer.put(packet(13, 3000, true, 2), 10);  // 12 lost
    buffer.put(packet(14, 6000, true, 3), 20);
    // At 50 the picture has waited 40 since its packets came at 10. At 120 it has waited 110 and
    // is given up whole, which counts as one drop although two of its packets arrived.
    EXPECT_FALSE(buffer.pop(50));
    auto next = buffer.pop(120);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->timestamp, 6000u);
    EXPECT_TRUE(next->lossBefore);
    EXPECT_EQ(buffer.stats().dropped, 1u);
    // Complete in itself but not linked to the last one: handed out after the wait, marked.
    buffer.put(packet(20, 9000, true, 4), 200);
    buffer.put(packet(21, 12000, true, 5), 200);
    EXPECT_FALSE(buffer.pop(250));
    auto unlinked = buffer.pop(301);
    ASSERT_TRUE(unlinked);
    EXPECT_EQ(unlinked->timestamp, 9000u);
    EXPECT_TRUE(unlinked->lossBefore);
    // 21 follows 20 directly, so it needs no wait of its own and carries no loss mark.
    auto following = buffer.pop(301);
    ASSERT_TRUE(following);
    EXPECT_FALSE(following->lossBefore);
}

TEST(VideoJitter, OverflowEmptiesTheBufferAndSaysSo)
{
    VideoJitterBuffer buffer(VideoJitterConfig{100000, 4, 3000});
    // Sequence numbers 0, 2, up to 10 leave a gap before each later one-packet picture, so nothing
    // links them while they pile up.
    for (uint16_t i = 0; i < 6; ++i) buffer.put(packet(uint16_t(2 * i), uint32_t(i * 3000), true, 1), 0);
    EXPECT_EQ(buffer.stats().overflows, 1u);
    // 11 follows the loop's last packet, 10, and shares its timestamp, 5 * 3000 = 15000.
    buffer.put(packet(11, 15000, true, 1), 0);
    auto picture = buffer.pop(0);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->overflow);
}
