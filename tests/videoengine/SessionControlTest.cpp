// Session-control records as the legs receive them: show-stream answers and
// limits, encode sizes and their rules, call actions, participants, short
// records, and the in-call data frames of kinds 1 and 2.

#include <gtest/gtest.h>

#include <mutex>

#include "EngineTestSupport.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/FileDataRecord.h"
#include "videoengine/InCallData.h"
#include "videoengine/LayoutState.h"
#include "videoengine/ParticipantTree.h"
#include "videoengine/RtpWire.h"
#include "videoengine/SessionControl.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/VideoEngineApi.h"

using namespace enginetest;
using namespace lumoro::videoengine;
using lumoro::video::CustomerDataFrame;

namespace {

class SessionControlTest : public ConferenceGroupTest {
protected:
    void SetUp() override
    {
        ConferenceGroupTest::SetUp();
        pjmedia_vid_stream_set_customer_data_callback(nullptr, [this](const CustomerDataFrame& f) {
            std::lock_guard guard(lock);
            raised.push_back(f);
        });
    }
    void TearDown() override
    {
        ConferenceGroupTest::TearDown();
        EXPECT_FALSE(StreamGroup::shared().primary());
    }
    std::vector<CustomerDataFrame> frames()
    {
        std::lock_guard guard(lock);
        return raised;
    }
    // A group: the primary and `secondaries` legs, each with its own peer, their calls 10 on.
    void makeGroup(int secondaries, StreamSetup setup = {.receive = false, .startReceiving = false})
    {
        ConferenceGroupTest::makeGroup(secondaries, setup, 10);
    }
    void feed(int index, const std::vector<uint8_t>& d) { streams[size_t(index)]->stream->onRxRtp(d.data(), int(d.size())); }

    std::mutex lock;
    std::vector<CustomerDataFrame> raised;
};

struct Answer {
    uint16_t command = 0xffff;
    int32_t value1 = 0, value2 = 0;
    std::string text;
};

Answer nextRecord(PeerSocket& peer, int timeoutMs = 1000)
{
    const auto d = peer.receiveType(kControlPayload, timeoutMs);
    if (d.size() < kRtpHeaderBytes) return {};
    EXPECT_EQ(d.size(), kControlPacketBytes);
    EXPECT_EQ(sequenceOf(d), 0);
    const auto r = SessionControlRecord::decode(d.data() + 12, d.size() - 12);
    return {r.command, r.value1, r.value2, std::string(r.textView())};
}

}  // namespace

TEST_F(SessionControlTest, ShowStreamRequestsAreAnsweredWithTheirLimits)
{
    makeGroup(12);  // frame indexes 2 to 13
    feed(0, controlPacket(0, kShowStreamRequest, 3, 7, ""));
    auto a = nextRecord(*peers[0]);
    EXPECT_EQ(a.command, kStreamInfoResponse);
    EXPECT_EQ(a.value1, 3);
    EXPECT_EQ(a.value2, 7);
    EXPECT_EQ(a.text, "");
    feed(0, controlPacket(0, kShowStreamRequest, 3, 7, ""));
    a = nextRecord(*peers[0]);
    EXPECT_EQ(a.value1, 0);
    EXPECT_EQ(a.text, "error:1002;msg:already subscribed");
    for (int index = 4; index <= 12; ++index) {
        feed(0, controlPacket(0, kShowStreamRequest, index, 0, ""));
        EXPECT_EQ(nextRecord(*peers[0]).value1, index);
    }
    feed(0, controlPacket(0, kShowStreamRequest, 13, 0, ""));
    a = nextRecord(*peers[0]);
    EXPECT_EQ(a.value1, 0);
    EXPECT_EQ(a.text, "error:1001;msg:too many subscription limit 10");
    // 100 shows all with the given primary value; 102 clears the subscriptions.
    feed(0, controlPacket(0, kShowStreamRequest, 100, 1, ""));
    EXPECT_EQ((*streams[0])->fields().showAll, 1);
    EXPECT_EQ((*streams[0])->fields().showPrimary, 1);
    feed(0, controlPacket(0, kShowStreamRequest, 102, 0, ""));
    EXPECT_EQ((*streams[0])->fields().showAll, 0);
    EXPECT_TRUE((*streams[0])->fields().subscriptions.empty());
    // The stream-information request lists the legs' frame indexes.
    peers[0]->drain(100);
    (*streams[5])->fields().isPresenting = 1;
    feed(0, controlPacket(0, kStreamInfoRequest, 0, 0, ""));
    a = nextRecord(*peers[0]);
    EXPECT_EQ(a.command, kStreamInfoResponse);
    EXPECT_EQ(a.value2, 6);
    EXPECT_EQ(a.text, "2,3,4,5,6,7,8,9,10,11,12,13,");
}

TEST_F(SessionControlTest, EncodeSizeRequestsKeepTwiceTheTile)
{
    makeGroup(0, {.width = 1280, .height = 720, .receive = false, .startReceiving = false});
    ConferenceStream& s = **streams[0];
    feed(0, controlPacket(0, kEncodeSizeRequest, 1920, 1080, ""));
    EXPECT_EQ(s.fields().requestedWidth, 1280u);
    EXPECT_EQ(s.fields().requestedHeight, 720u);
    feed(0, controlPacket(0, kEncodeSizeRequest, 320, 180, "3"));
    EXPECT_EQ(s.fields().requestedWidth, 320u);
    EXPECT_EQ(s.fields().presenterId, "3");
    EXPECT_EQ(LayoutState::shared().hostLayoutStyle, 3);
    s.fields().isDownstream = 2;  // a downstream relay leg asks for what it needs
    feed(0, controlPacket(0, kEncodeSizeRequest, 1920, 1080, ""));
    EXPECT_EQ(s.fields().requestedWidth, 1920u);
}

TEST_F(SessionControlTest, TheEncodeSizeRulesGiveEveryMode)
{
    struct Case {
        int w, h, qw, qh, slotW, slotH, mode;
        bool high;
    };
    // Render size 1280 x 720, tile width 640.
    const Case cases[] = {
        {1000, 500, 280, 220, 0, 0, 3, false},    // what is left beside the requested picture
        {1024, 576, 0, 0, 0, 0, 3, false},        // four fifths of the width
        {880, 680, 200, 300, 0, 0, 4, false},     // beside two requested pictures
        {320, 180, 0, 0, 0, 0, 2, true},          // a quarter or less
        {640, 360, 0, 0, 0, 0, 1, false},         // a half or less
        {400, 700, 0, 0, 0, 0, 2, true},          // narrower than two thirds of the tile
        {1280, 720, 1280, 720, 0, 0, 0, false},   // the whole picture
        {1000, 650, 1, 1, 900, 600, 0, false},    // not more than the picture shown
        {1200, 600, 1, 1, 1280, 720, 2, false},   // wider than nine tenths
        {1100, 600, 1, 1, 1280, 720, 5, false},
    };
    for (const auto& c : cases) {
        const auto choice = SessionControl::encodeSizeModeFor(c.w, c.h, 1280, 720, c.qw, c.qh, 640, c.slotW, c.slotH);
        EXPECT_EQ(choice.mode, c.mode) << c.w << "x" << c.h;
        EXPECT_EQ(choice.highBitRate, c.high) << c.w << "x" << c.h;
    }
    // The application's encoder is told: 4 after the high bit-rate choice, else 1.
    makeGroup(0, {.width = 1280, .height = 720, .receive = false, .startReceiving = false});
    std::vector<unsigned> modes;
    pjmedia_vid_set_hw_encoder_callback2([&](unsigned m) { modes.push_back(m); });
    feed(0, controlPacket(0, kEncodeSizeCommand, 320, 180, ""));
    EXPECT_EQ((*streams[0])->fields().encodeSizeMode, 2);
    feed(0, controlPacket(0, kEncodeSizeCommand, 640, 360, ""));
    EXPECT_EQ((*streams[0])->fields().encodeSizeMode, 1);
    EXPECT_EQ(modes, (std::vector<unsigned>{4, 1}));
    // A one-character text announces the sender's layout: in layout 0 with a peer in 0, mode 0.
    feed(0, controlPacket(0, kEncodeSizeCommand, 320, 180, "0"));
    EXPECT_EQ((*streams[0])->fields().remoteLayoutStyle, 0);
    feed(0, controlPacket(0, kEncodeSizeCommand, 320, 180, "0"));
    EXPECT_EQ((*streams[0])->fields().encodeSizeMode, 0);
}

TEST_F(SessionControlTest, ACallActionForAllGoesUpAndToEveryOtherSecondary)
{
    makeGroup(2);
    EngineSettings::shared().setUser("alice");
    feed(1, controlPacket(0, kCallAction, 5, 6, "all"));
    auto up = frames();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, 0);
    EXPECT_EQ(up[0].command, kCallAction);
    EXPECT_EQ(up[0].value1, 5);
    EXPECT_EQ(up[0].value2, 6);
    EXPECT_EQ(up[0].callId, 11);
    EXPECT_EQ(std::string(up[0].data.begin(), up[0].data.end()), "all");
    auto forwarded = nextRecord(*peers[2]);
    EXPECT_EQ(forwarded.command, kCallAction);
    EXPECT_EQ(forwarded.text, "all");
    EXPECT_EQ(nextRecord(*peers[1], 200).command, 0xffff) << "not back to where it came from";
    EXPECT_EQ(nextRecord(*peers[0], 200).command, 0xffff) << "not to the primary";
    // For another user: only forwarded; for this side's user: raised.
    feed(1, controlPacket(0, kCallAction, 1, 0, "bob"));
    EXPECT_EQ(frames().size(), 1u);
    EXPECT_EQ(nextRecord(*peers[2]).text, "bob");
    feed(2, controlPacket(0, kCallAction, 1, 0, "alice"));
    EXPECT_EQ(frames().size(), 2u);
    EXPECT_EQ(nextRecord(*peers[1]).text, "alice");
}

TEST_F(SessionControlTest, ParticipantsJoinTheTreeAndEveryRequestIsForwarded)
{
    ParticipantTree::shared().clear();
    makeGroup(2);
    feed(1, controlPacket(0, kParticipantRequest, 1, 0, "|host|Host Name|1|2|"));
    feed(1, controlPacket(0, kParticipantRequest, 1, 0, "host|u1|First|1|0|"));
    EXPECT_EQ(ParticipantTree::shared().root().userId, "host");
    ASSERT_EQ(ParticipantTree::shared().children().size(), 1u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(nextRecord(*peers[0]).command, kParticipantNotice);
    peers[2]->drain(100);
    // Leaving as someone unknown changes nothing and still travels on.
    feed(1, controlPacket(0, kParticipantRequest, 0, 0, "host|nobody|X|1|0|"));
    EXPECT_EQ(ParticipantTree::shared().children().size(), 1u);
    const auto notice = nextRecord(*peers[2]);
    EXPECT_EQ(notice.command, kParticipantNotice);
    EXPECT_EQ(notice.value1, 0);
    EXPECT_EQ(notice.text, "host|nobody|X|1|0|");
    // A later leg gets the root and every child.
    peers[2]->drain(100);
    pjmedia_vid_send_existing_participant_info(**streams[2]);
    EXPECT_EQ(nextRecord(*peers[2]).text, "0|host|Host Name|1|0|");
    EXPECT_EQ(nextRecord(*peers[2]).text, "host|u1|First|1|0|");
    ParticipantTree::shared().clear();
}

TEST_F(SessionControlTest, AShortRecordIsLoggedAndStillHandled)
{
    makeGroup(0);
    TraceLines trace;
    auto packet = controlPacket(0, kResetCommand, 1, 1, "");
    packet.resize(100);
    feed(0, packet);
    EXPECT_TRUE(trace.contains("on_rx_cmd, size too small, size: 100"));
    EXPECT_TRUE(trace.contains("pjmedia_vid_handle_reset_request, reset jitter buffer"));
    EXPECT_EQ((*streams[0])->counter(StreamCounter::ShortRecords), 1u);
    // Only the header: every field reads as zero (command 0 of kind 0).
    packet.resize(12);
    feed(0, packet);
    EXPECT_EQ((*streams[0])->counter(StreamCounter::ShortRecords), 2u);
}

TEST_F(SessionControlTest, CountsFormatsLayoutsAndUpwardCommands)
{
    makeGroup(1);
    feed(1, controlPacket(0, kVideoCount, 3, 1, ""));
    EXPECT_EQ((*streams[1])->fields().pictureCount, 3u);
    EXPECT_EQ(StreamGroup::shared().pictureCount(), 4);
    feed(0, controlPacket(0, kStreamInfoResponse, 2, 5, "2,3,"));
    feed(0, controlPacket(0, kSwitchUpstream, 0, 0, "participant-7"));
    const auto up = frames();
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].command, kStreamInfoResponse);
    EXPECT_EQ(up[0].value1, 2);
    EXPECT_EQ(up[1].command, kSwitchUpstream);
    EXPECT_EQ(std::string(up[1].data.begin(), up[1].data.end()), "participant-7");
    // Layout 0 from the peer: this leg is the ordinary one, the others downstream, but for the slides
    // line of the same call.
    PeerSocket slidesPeer;
    auto slides = makeStream(slidesPeer.address(), {.receive = false, .startReceiving = false, .callId = 11,
                                                    .subType = 2});
    feed(1, controlPacket(0, kLayoutStyleCommand, 0, 0, ""));
    EXPECT_EQ((*streams[1])->fields().isDownstream, 0);
    EXPECT_EQ((*streams[0])->fields().isDownstream, 1);
    EXPECT_EQ((*slides)->fields().isDownstream, 0);
    slides->stop();
    TraceLines trace;
    feed(0, controlPacket(0, kVideoFormat, 1, 0, ""));
    EXPECT_TRUE(trace.contains("pjmedia_vid_handle_vid_format_request, value1: 1"));
}

TEST_F(SessionControlTest, RemoteControlEventsAndDataBlocksReachTheCallbackWhole)
{
    makeGroup(0);
    feed(0, controlPacket(1, 2, 100, 200, "x=5;y=9"));
    feed(0, controlPacket(1, 0, 1, 0, "ignored"));
    std::vector<uint8_t> data(kDataPacketBytes, 0);
    writeRtpHeader(data.data(), true, kControlPayload, 0, 1, 2);
    FileDataRecord record;
    record.command = 5;
    record.sequence = 9;
    record.length = 1000;
    for (size_t i = 0; i < 1000; ++i) record.data[i] = uint8_t(i % 5 ? i : 0);
    record.encode(data.data() + 12);
    feed(0, data);
    writeU32(data.data() + 12 + 16, 5000);  // a length no record carries
    feed(0, data);
    const auto up = frames();
    ASSERT_EQ(up.size(), 4u);
    EXPECT_EQ(up[0].type, 1);
    EXPECT_EQ(up[0].command, 2);
    EXPECT_EQ(std::string(up[0].data.begin(), up[0].data.end()), "x=5;y=9");
    EXPECT_TRUE(up[1].data.empty()) << "a request carries no data";
    EXPECT_EQ(up[2].type, 2);
    EXPECT_EQ(up[2].sequence, 9);
    ASSERT_EQ(up[2].data.size(), 1000u);
    EXPECT_TRUE(std::equal(up[2].data.begin(), up[2].data.end(), record.data.begin()));
    EXPECT_EQ(up[3].data.size(), 1200u);
    // Sending: a type-2 frame travels as the 1232-byte record, any other as a 152-byte one.
    CustomerDataFrame frame;
    frame.type = 2;
    frame.command = 5;
    frame.data.assign(record.data.begin(), record.data.begin() + 1000);
    EXPECT_EQ(pjmedia_vid_stream_send_customer_data(streams[0]->stream.get(), frame), 0);
    const auto sent = peers[0]->receiveType(kControlPayload);
    ASSERT_EQ(sent.size(), kDataPacketBytes);
    EXPECT_EQ(FileDataRecord::decode(sent.data() + 12, sent.size() - 12).carried(), 1000u);
    EXPECT_EQ(pjmedia_vid_stream_send_customer_data(nullptr, frame), 70004);
}
