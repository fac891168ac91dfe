// The receive callback: gaps and their notices, lateness modulo 65,536,
// duplicates, answers overtaking older requests, retransmission from the
// sent store, the sender check, sub-streams, desktop share and relays to
// downstream legs, and a replay of mutated datagrams.

#include <gtest/gtest.h>

#include <mutex>
#include <random>

#include "EngineTestSupport.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LossNotice.h"
#include "videoengine/RtpWire.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/VideoEngineApi.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

// Resets the shared engine state before each test, and afterwards requires that no primary is left
// in the stream group. The streams are locals of the test bodies, so they are gone before TearDown
// looks; one kept alive longer would fail here rather than disturb the next test.
class ReceivePathTest : public ::testing::Test {
protected:
    void SetUp() override { resetEngineGlobals(); }
    void TearDown() override { EXPECT_FALSE(StreamGroup::shared().primary()) << "a test left a stream in the group"; }
};

// n must be at least 1, because the first byte is written whatever the fill. That byte stays 0x41
// even when another fill is asked for.
std::vector<uint8_t> payload(size_t n = 200, uint8_t fill = 0x41)
{
    std::vector<uint8_t> p(n, fill);
    p[0] = 0x41;  // a plain slice unit
    return p;
}

// A timestamp of 0 means "derive one from the sequence number": sequence 100 gives 9000 + 100 * 10
// = 10000. A packet that really carries timestamp 0 cannot be made with this helper.
std::vector<uint8_t> video(uint16_t sequence, uint32_t timestamp = 0)
{
    return rtpPacket(97, sequence, timestamp ? timestamp : 9000u + sequence * 10u, true, payload());
}

// Calls the receive callback directly on the test's own thread, with no socket between. That is
// why tests using it can read the counters on the next line, while those sending through a
// PeerSocket have to wait.
void feed(ConferenceStream& s, const std::vector<uint8_t>& d) { s.onRxRtp(d.data(), int(d.size())); }

// A range of missing sequence numbers with both ends included, so {102, 102} asks for a single
// packet.
struct Notice {
    uint32_t first, last;
    bool operator==(const Notice&) const = default;
};

// Empties the peer's socket and keeps only the loss notices, in order of arrival. Other datagrams
// read meanwhile are thrown away, and a second call reports only what came after the first.
std::vector<Notice> noticesAt(PeerSocket& peer, int timeoutMs = 300)
{
    std::vector<Notice> out;
    for (const auto& d : peer.drain(timeoutMs)) {
        if (payloadTypeOf(d) != kLossNoticePayload) continue;
        EXPECT_EQ(d.size(), kLossNoticeBytes);
        // 0xFE is the RTP marker bit (0x80) together with payload type 126.
        EXPECT_EQ(d[1], 0xFE);
        EXPECT_EQ(sequenceOf(d), 0);
        // The range stands directly behind the 12-byte RTP header as two 32-bit words, first and
        // last.
        out.push_back({readU32(d.data() + 12), readU32(d.data() + 16)});
    }
    return out;
}

}  // namespace

TEST_F(ReceivePathTest, GapsOfAtMostFortyNineAreAskedForOnce)
{
    struct Case {
        std::vector<uint16_t> arrivals;
        std::vector<Notice> notices;
    };
    // The number missing is next - last - 1: 100 then 150 lacks 49 and is asked for, 100 then 151
    // lacks 50 and is not.
    const Case cases[] = {
        {{100, 101, 104}, {{102, 103}}},
        {{100, 160}, {}},                 // 59 missing: too many to ask for
        {{100, 150}, {{101, 149}}},       // 49 missing
        {{100, 151}, {}},                 // 50
        {{65534, 65535, 2}, {{1, 1}}},    // across the wrap; 0 cannot be named
        {{5000, 4999, 5001}, {}},         // an older packet is no gap
    };
    for (const auto& c : cases) {
        // Each case gets a new socket and stream, since the last sequence seen and the ranges
        // already asked for would otherwise carry over.
        PeerSocket peer;
        auto s = makeStream(peer.address(), {.startReceiving = false});
        ASSERT_TRUE(s);
        for (uint16_t seq : c.arrivals) feed(**s, video(seq));
        // The whole list is compared, so a gap asked for twice within the drain time fails as much
        // as one not asked for.
        EXPECT_EQ(noticesAt(peer), c.notices) << "after " << ::testing::PrintToString(c.arrivals);
        s->stop();
    }
}

TEST_F(ReceivePathTest, LatenessIsMeasuredModuloTheSequenceCircle)
{
    struct Case {
        uint16_t last, next;
        bool reset;
    };
    // The limits are 1000 back and 50 ahead: from 5000, both 4000 and 5050 are accepted, 3999 and
    // 5051 reset. Across the wrap, 65500 to 10 is 36 + 10 = 46 ahead, and 10 to 65500 is 46 back;
    // a plain subtraction would see a jump of 65490 in both.
    const Case cases[] = {{5000, 4000, false}, {5000, 5050, false}, {5000, 3999, true},
                          {5000, 5051, true},  {65500, 10, false},  {10, 65500, false}};
    for (const auto& c : cases) {
        PeerSocket peer;
        auto s = makeStream(peer.address(), {.startReceiving = false});
        ASSERT_TRUE(s);
        feed(**s, video(c.last));
        feed(**s, video(c.next));
        EXPECT_EQ((*s)->counter(StreamCounter::LateResets), c.reset ? 1u : 0u) << c.last << " then " << c.next;
        s->stop();
    }
    // A long run through the wrap: no reset, no notice, every packet queued.
    PeerSocket peer;
    auto s = makeStream(peer.address(), {.startReceiving = false});
    // The sequence is cut to 16 bits, so it runs from 65000 to 65535 and then from 0 to 963. The
    // timestamp is passed explicitly from the uncut n to keep it rising; the derived one would
    // fall from 664350 to 9000 at the wrap.
    for (uint32_t n = 65000; n < 65000 + 1500; ++n) feed(**s, video(uint16_t(n), 1000 + n * 10));
    EXPECT_EQ((*s)->counter(StreamCounter::LateResets), 0u);
    EXPECT_EQ((*s)->counter(StreamCounter::QueuedForDecoding), 1500u);
    EXPECT_TRUE(noticesAt(peer).empty());
}

TEST_F(ReceivePathTest, ADuplicateStopsBeforeTheJitterBufferAndShortOrLateDatagramsAreDropped)
{
    PeerSocket peer;
    auto s = makeStream(peer.address(), {.startReceiving = false});
    feed(**s, video(100));
    feed(**s, video(100));
    EXPECT_EQ((*s)->counter(StreamCounter::Duplicates), 1u);
    EXPECT_EQ((*s)->counter(StreamCounter::QueuedForDecoding), 1u);
    // One byte less than the fixed 12-byte RTP header.
    const auto tiny = std::vector<uint8_t>(11, 0x80);
    feed(**s, tiny);
    EXPECT_EQ((*s)->counter(StreamCounter::TooShort), 1u);
    (*s)->onRxRtp(nullptr, -1);  // a receive error is only logged
    // Stops only the stream inside the wrapper, which still holds it, so the callback can be
    // called once more and its counter read.
    s->stream->stop();
    feed(**s, video(101));
    EXPECT_EQ((*s)->counter(StreamCounter::DroppedQuitting), 1u);
}

TEST_F(ReceivePathTest, AnAnswerThatOvertakesAnOlderRequestAsksForItAgain)
{
    PeerSocket peer;
    auto s = makeStream(peer.address());
    const NetAddress to = s->rtp->localRtp();
    // Leaves two separate holes, 102 and 105, each small enough to be asked for.
    for (uint16_t seq : {100, 101, 103, 104, 106}) peer.send(to, video(seq));
    ASSERT_TRUE(waitFor([&] { return (*s)->requested().contains(105) && (*s)->requested().contains(102); }));
    // This also drains the first two notices, so the next call can show the repeated request
    // alone.
    EXPECT_EQ(noticesAt(peer), (std::vector<Notice>{{102, 102}, {105, 105}}));
    // The resend of 105 comes; 102's was lost: 102 is asked for again.
    peer.send(to, video(105));
    // 105 was asked for after 102, so its arrival with 102 still outstanding is taken as a sign
    // that the older answer was lost. Only 102 is named again, as 105 is now here.
    EXPECT_EQ(noticesAt(peer), (std::vector<Notice>{{102, 102}}));
    EXPECT_EQ((*s)->counter(StreamCounter::AskedAgain), 1u);
}

TEST_F(ReceivePathTest, OnlyTheNegotiatedPeerIsHeard)
{
    PeerSocket peer, stranger;
    auto s = makeStream(peer.address());
    const NetAddress to = s->rtp->localRtp();
    stranger.send(to, video(100));
    stranger.send(to, noticePacket(1, 2));
    peer.send(to, video(200));
    ASSERT_TRUE(waitFor([&] { return (*s)->counter(StreamCounter::QueuedForDecoding) == 1; }));
    // Both of the stranger's datagrams, video and notice, must have been counted before the next
    // check; otherwise zero notices could just mean that the notice had not been read yet.
    EXPECT_TRUE(waitFor([&] { return (*s)->counter(StreamCounter::ForeignSender) == 2; }));
    EXPECT_EQ((*s)->counter(StreamCounter::NoticesReceived), 0u);
}

TEST_F(ReceivePathTest, NoticesAreAnsweredFromTheSentStore)
{
    PeerSocket peer;
    auto s = makeStream(peer.address(), {.send = true});
    ASSERT_TRUE((*s)->isPrimary());
    // An access unit from the application's encoder, cut into several packets.
    std::vector<uint8_t> unit = {0, 0, 0, 1, 0x65};
    // At no more than 900 payload bytes a packet, 3000 bytes need at least four packets, which the
    // wait below relies on. The two in the middle are then asked for again.
    unit.resize(3000, 0x5A);
    ASSERT_EQ(pjmedia_vid_set_encoded_buffer(unit.data(), unit.size()), 0);
    std::vector<std::vector<uint8_t>> sent;
    ASSERT_TRUE(waitFor([&] {
        for (auto& d : peer.drain(50))
            if (payloadTypeOf(d) == 97) sent.push_back(std::move(d));
        return sent.size() >= 4;
    }));
    for (const auto& d : sent) EXPECT_LE(d.size() - kRtpHeaderBytes, 900u);
    const uint16_t first = sequenceOf(sent[1]), last = sequenceOf(sent[2]);
    TraceLines trace;
    const NetAddress to = s->rtp->localRtp();
    peer.send(to, noticePacket(first, last));
    std::vector<std::vector<uint8_t>> again;
    ASSERT_TRUE(waitFor([&] {
        for (auto& d : peer.drain(50))
            if (payloadTypeOf(d) == 97) again.push_back(std::move(d));
        return again.size() >= 2;
    }));
    // Whole datagrams are compared: a resend repeats the header too, with its old sequence number
    // and timestamp.
    EXPECT_EQ(again[0], sent[1]);
    EXPECT_EQ(again[1], sent[2]);
    // Numbers no longer kept: the not-found line; a range of 81: ignored.
    peer.send(to, noticePacket(uint16_t(first - 1000), uint16_t(first - 1000)));
    peer.send(to, noticePacket(first, first + 80));
    ASSERT_TRUE(waitFor([&] { return (*s)->counter(StreamCounter::NotInStore) == 1; }));
    EXPECT_TRUE(trace.contains("send_retran_vid_frame, not found packet seq: "));
    // The two notices may be read in either order.
    EXPECT_TRUE(waitFor([&] { return (*s)->counter(StreamCounter::NoticesRefused) == 1; }));
    // The refused range began with the two numbers just resent, which the store had. The count
    // staying at 2 shows that a range too long is refused as a whole, not answered in part.
    EXPECT_EQ((*s)->counter(StreamCounter::Retransmitted), 2u);
}

// A ring buffer holds 700,000 bytes: a longer encoded frame is refused whole,
// neither copied nor passed to the encoded-data hook nor sent.
TEST_F(ReceivePathTest, EncodedFramesLongerThanARingBufferAreRefused)
{
    PeerSocket peer;
    auto s = makeStream(peer.address(), {.send = true});
    ASSERT_TRUE((*s)->isPrimary());
    std::vector<size_t> hooked;
    std::mutex lock;
    EngineSettings::shared().setEncodedDataHook([&](const uint8_t*, int32_t length) {
        // The test body reads the same vector under this lock, so the hook may be called from
        // another thread.
        std::lock_guard guard(lock);
        hooked.push_back(size_t(length));
    });
    for (const size_t size : {size_t(700001), size_t(949999)}) {
        std::vector<uint8_t> unit(size, 0x5A);
        unit[0] = unit[1] = unit[2] = 0, unit[3] = 1, unit[4] = 0x65;
        // A refused frame still returns 0 to the application; the refusal shows only in the
        // EncodedRefused counter.
        EXPECT_EQ(pjmedia_vid_set_encoded_buffer(unit.data(), unit.size()), 0);
    }
    EXPECT_EQ((*s)->counter(StreamCounter::EncodedRefused), 2u);
    std::vector<uint8_t> fits = {0, 0, 0, 1, 0x65};
    fits.resize(700000, 0x5A);
    ASSERT_EQ(pjmedia_vid_set_encoded_buffer(fits.data(), fits.size()), 0);
    ASSERT_TRUE(waitFor([&] { return (*s)->counter(StreamCounter::FramesPacketised) >= 1; }, 20));
    EXPECT_EQ((*s)->counter(StreamCounter::FramesPacketised), 1u);
    // The frame that fits goes out whole: at most 900 payload bytes a packet.
    EXPECT_GE((*s)->counter(StreamCounter::VideoPackets), fits.size() / 900);
    // With the check above, this puts the count from 777 to 1054 packets. The refused frame of
    // 949999 bytes would have needed at least 1055.
    EXPECT_LT((*s)->counter(StreamCounter::VideoPackets), 949999u / 900);
    std::lock_guard guard(lock);
    EXPECT_EQ(hooked, std::vector<size_t>{fits.size()});
    // The hook holds references to this test's locals, so it is taken out before they go out of
    // scope.
    EngineSettings::shared().setEncodedDataHook(nullptr);
}

TEST_F(ReceivePathTest, SubStreamsAreFiledByTheirIndex)
{
    PeerSocket peer;
    auto s = makeStream(peer.address(), {.startReceiving = false});
    TraceLines trace;
    feed(**s, rtpPacket(24, 1, 100, true, payload()));  // 24 mod 12 = 0: no such sub-stream
    EXPECT_EQ((*s)->counter(StreamCounter::SubStreamRefused), 1u);
    EXPECT_TRUE(trace.contains("on_rx_exrtp, pt is: 24, invalid index: 0"));
    // 13 mod 12 = 1, so this payload type belongs to sub-stream 1.
    feed(**s, rtpPacket(13, 1, 100, true, payload()));
    feed(**s, rtpPacket(13, 4, 200, true, payload()));  // a gap in sub-stream 1
    EXPECT_EQ((*s)->counter(StreamCounter::SubStreamPackets), 2u);
    EXPECT_EQ(s->stream->subStreamsInUse(), 1);
    const auto notices = noticesAt(peer);
    ASSERT_EQ(notices.size(), 1u);
    // Sequence 1 followed by 4 lacks 2 and 3; gaps in a sub-stream are asked for with the same
    // notice as those in main video.
    EXPECT_EQ(notices[0], (Notice{2, 3}));
}

TEST_F(ReceivePathTest, DesktopShareIsCopiedToTheLegsShowingAllOrShownAsMainVideo)
{
    PeerSocket p, a, b;
    auto primary = makeStream(p.address(), {.startReceiving = false});
    auto legA = makeStream(a.address(), {.startReceiving = false});
    auto legB = makeStream(b.address(), {.startReceiving = false});
    (*legA)->fields().showAll = 1;
    (*legA)->fields().showPrimary = 1;
    (*legB)->fields().showAll = 1;
    const auto share = rtpPacket(125, 7, 100, true, payload());
    feed(**legA, share);
    const auto copied = b.receiveType(125, 1000);
    EXPECT_EQ(copied, share);
    EXPECT_TRUE(p.receiveType(125, 200).empty()) << "the primary does not show all";
    // Shown here: the share becomes main video, main video is hidden.
    (*legA)->fields().showPrimary = 0;
    feed(**legA, rtpPacket(125, 8, 200, true, payload()));
    // A count of exactly 1 also shows that the first share, fed while showPrimary was 1, was
    // passed on without being queued here.
    EXPECT_EQ((*legA)->counter(StreamCounter::QueuedForDecoding), 1u);
    feed(**legA, video(9));
    EXPECT_EQ((*legA)->counter(StreamCounter::HiddenMainVideo), 1u);
}

TEST_F(ReceivePathTest, MainVideoIsRelayedToDownstreamLegsWhichAnswerFromTheRelayStore)
{
    PeerSocket p, d;
    auto primary = makeStream(p.address(), {.startReceiving = false});
    auto down = makeStream(d.address());
    pjmedia_vid_stream_set_is_downstream(down->stream.get(), 1);
    const auto packet = video(4321);
    feed(**primary, packet);
    // The relayed datagram is identical, header included. The downstream peer therefore sees the
    // original numbering and can ask for 4321 by that number.
    EXPECT_EQ(d.receiveType(97, 1000), packet);
    EXPECT_EQ((*primary)->counter(StreamCounter::Relayed), 1u);
    // The downstream peer lost it: the leg sends it again from the relay store.
    d.send(down->rtp->localRtp(), noticePacket(4321, 4321));
    EXPECT_EQ(d.receiveType(97, 2000), packet);
    // Video arriving on a downstream leg is not shown.
    d.send(down->rtp->localRtp(), video(5));
    EXPECT_TRUE(waitFor([&] { return (*down)->counter(StreamCounter::DownstreamDropped) == 1; }));
}

TEST_F(ReceivePathTest, MutatedDatagramsAreCountedAndNeverCrash)
{
    PeerSocket peer, downPeer;
    auto s = makeStream(peer.address(), {.startReceiving = false});
    auto down = makeStream(downPeer.address(), {.startReceiving = false});
    pjmedia_vid_stream_set_is_downstream(down->stream.get(), 1);
    std::vector<std::vector<uint8_t>> seeds = {
        video(100),
        rtpPacket(87, 0, 9000, false, std::vector<uint8_t>(1900, 0x33)),
        noticePacket(1, 80),
        controlPacket(0, 0, 1920, 1080, "6"),
        controlPacket(0, 5, 3, 0, ""),
        controlPacket(0, 13, 1, 0, "0|u1|name|1|0|"),
        controlPacket(0, 21, 100, 25, "label"),
        controlPacket(0, 23, 1, 2, "all"),
        controlPacket(0, 19, 4, 1, ""),
        controlPacket(1, 2, 10, 20, "mouse"),
        controlPacket(2, 5, 1, 2, ""),
        rtpPacket(13, 3, 100, true, payload()),
        rtpPacket(125, 3, 100, true, payload()),
        rtpPacket(125, 4, 100, true, std::vector<uint8_t>(2040, 0x41)),
    };
    (*s)->fields().showAll = 1;  // desktop share shown as main video: its copy path runs too
    // A fixed seed repeats the same datagrams on every run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(20240);
    uint64_t fed = 0;
    for (int round = 0; round < 4000; ++round) {
        auto d = seeds[random() % seeds.size()];
        switch (random() % 4) {
        // The new length runs from 0 to the full size, so empty datagrams and uncut ones both
        // occur.
        case 0: d.resize(random() % (d.size() + 1)); break;
        case 1:
            for (int k = 0; k < 4; ++k) d[random() % d.size()] = uint8_t(random());
            break;
        // The second byte holds the marker and payload type, so one kind's body is sent down
        // another kind's path.
        case 2: d[1] = uint8_t(random()); break;
        default: d.resize(d.size() + random() % 800, uint8_t(random())); break;
        }
        // Rewrites the sequence number in about half the datagrams, to provoke jumps and late
        // resets. The size check is needed because the cut above may have left fewer than four
        // bytes.
        if (d.size() > 3 && random() % 2) lumoro::videoengine::writeU16(d.data() + 2, uint16_t(random()));
        ConferenceStream& target = random() % 5 == 0 ? **down : **s;
        target.onRxRtp(d.data(), int(d.size()));
        ++fed;
    }
    const uint64_t counted = (*s)->counter(StreamCounter::Datagrams) + (*down)->counter(StreamCounter::Datagrams);
    // Every call has to be counted, including those with empty or too short datagrams.
    EXPECT_EQ(counted, fed);
    // These last checks prove that the mutations really reached the error branches; without them
    // the loop could pass while exercising little.
    EXPECT_GT((*s)->counter(StreamCounter::TooShort), 0u);
    EXPECT_GT((*s)->counter(StreamCounter::ShortRecords), 0u);
    EXPECT_GT((*s)->counter(StreamCounter::SsrcChanges) + (*s)->counter(StreamCounter::LateResets), 0u);
}
