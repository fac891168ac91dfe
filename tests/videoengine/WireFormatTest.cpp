// The conference packets on the wire: control and data records, loss
// notices, the two queues between receiving and sending, the requested
// list, the picture-size table and the jitter-buffer sizing.

#include <gtest/gtest.h>

#include <cstring>

#include "EngineTestSupport.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/FileDataRecord.h"
#include "videoengine/FrameSizeTable.h"
#include "videoengine/LossNotice.h"
#include "videoengine/RangeQueue.h"
#include "videoengine/RequestedSequences.h"
#include "videoengine/RtpWire.h"
#include "videoengine/SessionControlRecord.h"

using namespace lumoro::videoengine;

TEST(SessionControlRecordTest, EveryCommandRoundTripsInNetworkOrder)
{
    // The text field starts at byte 12 and holds 127 characters plus a closing zero. With "cut"
    // appended the text has 130 characters, so the last three must vanish on encoding, and
    // decoding must give back exactly these 127.
    const std::string longest(127, 'x');
    const uint16_t commands[] = {0, 3, 4, 5, 9, 11, 12, 13, 14, 15, 17, 19, 21, 23, 24, 25, 26};
    for (uint16_t command : commands) {
        SessionControlRecord r;
        r.kind = kSessionControlKind;
        r.command = command;
        // A negative number shows that the sign survives being written as four separate bytes and
        // put together again.
        r.value1 = -123456789;
        r.value2 = 0x01020304;
        r.setText(longest + "cut");
        uint8_t wire[kControlRecordBytes];
        r.encode(wire);
        EXPECT_EQ(wire[2], command >> 8);
        EXPECT_EQ(wire[3], command & 0xff);
        EXPECT_EQ(wire[8], 0x01);  // value2, most significant byte first
        EXPECT_EQ(wire[11], 0x04);
        EXPECT_EQ(wire[12 + 127], 0) << "the text ends within its field";
        const auto back = SessionControlRecord::decode(wire, sizeof wire);
        EXPECT_EQ(back.command, command);
        EXPECT_EQ(back.value1, -123456789);
        EXPECT_EQ(back.value2, 0x01020304);
        EXPECT_EQ(back.textView(), longest);
    }
}

TEST(SessionControlRecordTest, ShortRecordsReadMissingBytesAsZeroAndTextsEndWithinTheField)
{
    uint8_t wire[kControlRecordBytes];
    // Filling the whole buffer with a non-zero byte makes a read past the stated length visible:
    // it would yield 0xAB where zero is expected.
    std::memset(wire, 0xAB, sizeof wire);
    wire[0] = 0;
    // Only kind, command and half of value1 arrived.
    auto r = SessionControlRecord::decode(wire, 6);
    EXPECT_EQ(r.command, 0xABAB);
    // Value1 sits in bytes 4 to 7. With six bytes arrived, only its upper two are there, which
    // gives 0xABAB0000. The cast is needed because the field is signed and this pattern has the
    // top bit set.
    EXPECT_EQ(uint32_t(r.value1), 0xABAB0000u);
    EXPECT_EQ(r.value2, 0);
    EXPECT_TRUE(r.textView().empty());
    // A text without its terminating zero stops at 127 characters.
    r = SessionControlRecord::decode(wire, sizeof wire);
    EXPECT_EQ(r.textView().size(), 127u);
}

TEST(FileDataRecordTest, BlocksWithZeroBytesTravelWholeAndClaimsAreCut)
{
    FileDataRecord r;
    r.command = 5;
    r.value1 = 7;
    r.sequence = 42;
    r.length = 1000;
    // Every third byte is zero, the very first included, so code that treated the block as a C
    // string would lose the data at once.
    for (size_t i = 0; i < 1000; ++i) r.data[i] = uint8_t(i % 3 == 0 ? 0 : i);
    uint8_t wire[kDataRecordBytes];
    r.encode(wire);
    auto back = FileDataRecord::decode(wire, sizeof wire);
    // The test leaves kind unset, so the 2 comes from the record itself.
    EXPECT_EQ(back.kind, 2);
    EXPECT_EQ(back.sequence, 42u);
    ASSERT_EQ(back.carried(), 1000u);
    EXPECT_EQ(std::memcmp(back.data.data(), r.data.data(), 1000), 0);

    // The length is the four bytes at offset 16, directly before the data at 20. A claim of 5000
    // is cut to 1200, the most one record carries.
    lumoro::videoengine::writeU32(wire + 16, 5000);
    EXPECT_EQ(FileDataRecord::decode(wire, sizeof wire).carried(), 1200u);
    // A datagram that ends early: what it lacks reads as zero.
    back = FileDataRecord::decode(wire, 120);
    EXPECT_EQ(back.carried(), 1200u);
    // Of the 120 bytes, 20 are header, so data[0] to data[99] arrived. The buffer still holds 100
    // at the next position, yet decode must deliver zero there. The length claim came in with the
    // header, so carried() remains 1200.
    EXPECT_EQ(back.data[99], wire[20 + 99]);
    EXPECT_EQ(back.data[100], 0);
    EXPECT_EQ(back.data[1199], 0);
}

TEST(LossNoticeTest, TheAcceptedRanges)
{
    struct Case {
        uint32_t first, last;
        size_t size;
        bool accepted;
    };
    // Both ends of a range count: 100 to 179 is 179 - 100 + 1 = 80 packets, the largest span
    // accepted. The first number must be above 0 and not above the last, 999999 is the highest
    // last number, and a notice has at least 76 bytes; longer ones pass.
    const Case cases[] = {
        {102, 103, 76, true},       {100, 179, 76, true},  // 80 packets
        {100, 180, 76, false},                             // 81
        {0, 5, 76, false},          {0, 0, 76, false},     // empty: a probe
        {5, 4, 76, false},          {999999, 999999, 76, true},
        {999999, 1000000, 76, false}, {102, 103, 75, false},
        {102, 103, 200, true},
    };
    for (const auto& c : cases) {
        const auto packet = enginetest::noticePacket(c.first, c.last, c.size);
        EXPECT_EQ(acceptedLossNotice(packet.data(), packet.size()).has_value(), c.accepted)
            << c.first << "-" << c.last << " in " << c.size << " bytes";
    }
    auto packet = enginetest::noticePacket(102, 103);
    EXPECT_EQ(packet[1], 0xFE);
    packet[3] = 1;  // a sequence number other than 0: not a notice
    EXPECT_FALSE(looksLikeLossNotice(packet.data(), packet.size()));
}

TEST(RangeQueueTest, TheHundredAndFiftyFirstIsRefusedAndIndexesWrap)
{
    RangeQueue<MissingRange> queue;
    // After 150 pushes the write index is back at 0, where the read index also stands. Equal
    // indexes therefore mean full here and empty at the start, so the queue can't tell the two
    // apart by its indexes alone.
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(queue.push({uint16_t(i), uint16_t(i)}));
    EXPECT_FALSE(queue.push({999, 999}));
    EXPECT_EQ(queue.writeIndex(), 0);
    EXPECT_EQ(queue.pop()->first, 0);
    // One pop frees one slot, and 150 goes into slot 0. The loop below then finds 1 to 150 in
    // order, which shows that the refused 999 overwrote nothing.
    EXPECT_TRUE(queue.push({150, 150}));
    for (int i = 1; i <= 150; ++i) EXPECT_EQ(queue.pop()->first, i);
    EXPECT_FALSE(queue.pop());
    // There were 151 successful pops in all, and 151 - 150 = 1; the failed pop on the empty queue
    // doesn't move the index.
    EXPECT_EQ(queue.readIndex(), 1);
}

TEST(RequestedSequencesTest, AnAnswerOvertakingOlderRequestsAsksForThemAgain)
{
    RequestedSequences list;
    list.record(10, 10);
    list.record(12, 12);
    std::vector<uint16_t> again;
    // Answering 12 hands the older open request 10 to the callback and takes it off the list.
    // Number 11 was never recorded, so it isn't reported.
    EXPECT_TRUE(list.answer(12, [&](uint16_t s) { again.push_back(s); }));
    EXPECT_EQ(again, std::vector<uint16_t>{10});
    EXPECT_FALSE(list.contains(10));
    EXPECT_EQ(list.lastHandled(), 12);
    // Older than the last answered, or never asked for: no answer.
    EXPECT_FALSE(list.answer(11, [&](uint16_t) { FAIL(); }));
    EXPECT_FALSE(list.answer(13, [&](uint16_t) { FAIL(); }));
    // Across the wrap: 65535 is older than 2.
    list.reset();
    // The reset before this matters: with 12 still the last one handled, an answer to 2 would
    // count as too old and be refused.
    list.record(65534, 2);
    again.clear();
    EXPECT_TRUE(list.answer(2, [&](uint16_t s) { again.push_back(s); }));
    // Oldest first, in circle order. The recorded span runs 65534, 65535, 0, 1, 2, but 0 is not
    // among the numbers asked for again.
    EXPECT_EQ(again, (std::vector<uint16_t>{65534, 65535, 1}));
}

TEST(FrameSizeTableTest, SizesToPictures)
{
    struct Case {
        uint32_t size;
        int width, height;
    };
    // Several sizes are width x height x 3/2, as in 640 x 360 x 3/2 = 345600. Where the height
    // doesn't come out even it goes down to an even number: 1300000 / (1280 x 3/2) = 677.08 gives
    // 676. Four bytes per pixel of 1280x720 make 3686400, which is reported at half the width and
    // height. A size that fits nothing gives 0x0.
    const Case cases[] = {{345600, 640, 360},   {3686400, 640, 360},  {8294400, 960, 540}, {1382400, 1280, 720},
                          {2005401, 1536, 870}, {3133440, 1920, 1088}, {384000, 640, 400}, {50000, 0, 0},
                          {100000, 320, 208},   {1300000, 1280, 676}};
    for (const auto& c : cases) {
        // Starting from -1 proves that the function writes both results even when it finds no
        // picture, as for 50000.
        int w = -1, h = -1;
        get_video_width_height_from_yuvsize(c.size, &w, &h);
        EXPECT_EQ(w, c.width) << c.size;
        EXPECT_EQ(h, c.height) << c.size;
    }
    // The same 50000 gave 0x0 above, so the width found now can only come from the added entry.
    ASSERT_TRUE(add_vid_special_size({50000, 200, 166}));
    int w = 0, h = 0;
    get_video_width_height_from_yuvsize(50000, &w, &h);
    EXPECT_EQ(w, 200);
    // The special sizes outlive the test, so an entry left behind would change what later lookups
    // of 50000 return.
    clear_vid_special_sizes();
}

TEST(JitterSizingTest, FollowsTheFrameRate)
{
    // 15 fps: T = 133, 65 chunks of the 131072-byte frame size.
    auto s = videoJitterSizing(15, 1, 0, -1);
    // Two frame intervals in milliseconds: 2000 / 15 = 133, and 2000 for the single frame per
    // second below.
    EXPECT_EQ(s.frameTime, 133);
    EXPECT_EQ(s.chunks, 65);
    EXPECT_EQ(s.maxCount, 1954);
    // Three fifths of maxCount, rounded down: 1954 x 3 / 5 = 1172.
    EXPECT_EQ(s.maxPrefetch, 1172);
    EXPECT_EQ(s.frames, 1954);
    EXPECT_EQ(s.initialPrefetch, 0);
    EXPECT_EQ(s.receiveFrames, 200);
    // A slow stream keeps the 1000-frame floor; an initial delay gives a prefetch.
    s = videoJitterSizing(1, 1, 20000, 4000);
    EXPECT_EQ(s.frameTime, 2000);
    EXPECT_EQ(s.maxCount, 60);
    EXPECT_EQ(s.frames, 1000);
    EXPECT_EQ(s.initialPrefetch, 60);
}

TEST(SequenceArithmeticTest, ComparesOnTheCircle)
{
    // The difference is taken modulo 65536: 2 - 65534 becomes 4, a small step forward, so 2 is the
    // newer one. In the same way 10 - 65500 becomes 46 below.
    EXPECT_TRUE(sequenceNewer(2, 65534));
    EXPECT_FALSE(sequenceNewer(65534, 2));
    EXPECT_EQ(sequenceDistance(4000, 5000), -1000);
    EXPECT_EQ(sequenceDistance(10, 65500), 46);
}
