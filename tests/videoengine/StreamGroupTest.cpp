// The process-wide group: primary and secondary slots, moving the primary
// role, the 37th secondary, and create and destroy under traffic.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "EngineTestSupport.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LayoutState.h"
#include "videoengine/RtpWire.h"
#include "videoengine/SessionControl.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/VideoEngineApi.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

class StreamGroupTest : public ::testing::Test {
protected:
    void SetUp() override { resetEngineGlobals(); }
    void TearDown() override
    {
        EXPECT_FALSE(StreamGroup::shared().primary());
        EXPECT_EQ(StreamGroup::shared().secondaryCount(), 0);
        resetEngineGlobals();
    }
};

std::vector<uint8_t> accessUnit(size_t size = 2500)
{
    std::vector<uint8_t> unit = {0, 0, 0, 1, 0x65};
    unit.resize(size, 0x3C);
    return unit;
}

// The first control record of a command arriving at a peer.
bool receivedCommand(PeerSocket& peer, uint16_t command, int timeoutMs = 2000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto d = peer.receive(50);
        if (d.size() >= kControlPacketBytes && payloadTypeOf(d) == kControlPayload &&
            SessionControlRecord::decode(d.data() + 12, d.size() - 12).command == command)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(StreamGroupTest, TheFirstStreamIsPrimaryAndTheSecondTakesSlotZeroWithFrameIndexTwo)
{
    PeerSocket a, b;
    LayoutState::shared().layoutStyle = 3;
    auto first = makeStream(a.address(), {.receive = false});
    EXPECT_TRUE((*first)->isPrimary());
    EXPECT_EQ((*first)->frameIndex(), 1);
    EXPECT_EQ(LayoutState::shared().layoutStyle, 0);
    EXPECT_EQ(LayoutState::shared().vidCallStarted, 1);
    auto second = makeStream(b.address(), {.receive = false});
    EXPECT_FALSE((*second)->isPrimary());
    EXPECT_EQ((*second)->secondarySlot(), 0);
    EXPECT_EQ((*second)->frameIndex(), 2);
    EXPECT_EQ((*second)->fields().requestedWidth, 0u);
    EXPECT_EQ(StreamGroup::shared().secondaryCount(), 1);
    EXPECT_EQ(pjmedia_vid_get_primary_call_id(), 0);
    // Slots 0 and 36 are never released.
    pjmedia_vid_stream_release_remote_frame_index(first->stream.get(), 0);
    pjmedia_vid_stream_release_remote_frame_index(first->stream.get(), 36);
    EXPECT_TRUE((*first)->remoteFrames().slot(0).inUse);
    EXPECT_EQ((*first)->remoteFrames().inUseCount(), 3);
}

TEST_F(StreamGroupTest, DestroyingThePrimaryPromotesTheLowestSlotResetsEveryStreamAndContinuesItsNumbers)
{
    std::vector<std::unique_ptr<PeerSocket>> peers;
    std::vector<std::unique_ptr<TestStream>> streams;
    for (int i = 0; i < 9; ++i) {
        peers.push_back(std::make_unique<PeerSocket>());
        streams.push_back(makeStream(peers.back()->address(), {.receive = false, .callId = 100 + i}));
        ASSERT_TRUE(streams.back());
    }
    // The primary and slots 0 to 7; keep slots 3 and 7.
    for (int slot : {0, 1, 2, 4, 5, 6}) streams[size_t(slot + 1)]->stop();
    ASSERT_EQ(StreamGroup::shared().secondaryCount(), 2);
    ConferenceStream& slot3 = **streams[4];
    ConferenceStream& slot7 = **streams[8];
    ASSERT_EQ(slot3.secondarySlot(), 3);
    ASSERT_EQ(slot7.secondarySlot(), 7);

    std::atomic<int> newPrimary{-1};
    pjmedia_vid_set_primary_change_callback([&](int callId) { newPrimary = callId; });
    std::atomic<unsigned> initWidth{0};
    pjmedia_vid_set_hw_encoder_callback([&](unsigned w, unsigned) { initWidth = w; }, nullptr, nullptr);

    // The primary sends a frame: on its own leg and on both ordinary secondaries.
    const auto unit = accessUnit();
    pjmedia_vid_set_encoded_buffer(unit.data(), unit.size());
    std::vector<uint8_t> last;
    ASSERT_TRUE(waitFor([&] {
        for (auto& d : peers[0]->drain(50))
            if (payloadTypeOf(d) == 97) last = d;
        return (*streams[0])->counter(StreamCounter::FramesPacketised) == 1 && !last.empty();
    }));
    EXPECT_FALSE(peers[4]->receiveType(97, 1000).empty()) << "the slot-3 leg gets the primary's packets";
    const uint16_t oldLast = sequenceOf(last);
    peers[4]->drain(100);
    peers[8]->drain(100);

    streams[0]->stop();
    EXPECT_TRUE(slot3.isPrimary());
    EXPECT_EQ(slot3.secondarySlot(), -1);
    EXPECT_EQ(slot3.frameIndex(), 1);
    EXPECT_EQ(slot7.frameIndex(), 2);
    EXPECT_EQ(StreamGroup::shared().secondaryCount(), 1);
    EXPECT_EQ(newPrimary.load(), 104);
    EXPECT_EQ(initWidth.load(), 640u);
    EXPECT_TRUE(receivedCommand(*peers[4], kResetCommand));
    EXPECT_TRUE(receivedCommand(*peers[8], kResetCommand));

    pjmedia_vid_set_encoded_buffer(unit.data(), unit.size());
    const auto next = peers[4]->receiveType(97, 2000);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(sequenceOf(next), uint16_t(oldLast + 201));
    pjmedia_vid_set_primary_change_callback(nullptr);
}

TEST_F(StreamGroupTest, AThirtySeventhSecondaryHasNoSlot)
{
    PeerSocket peer;
    std::vector<std::unique_ptr<TestStream>> streams;
    for (int i = 0; i < 38; ++i) {
        streams.push_back(makeStream(peer.address(), {.receive = false, .callId = i}));
        ASSERT_TRUE(streams.back());
    }
    EXPECT_EQ(StreamGroup::shared().secondaryCount(), 36);
    ConferenceStream& outside = **streams.back();
    EXPECT_FALSE(outside.isPrimary());
    EXPECT_EQ(outside.secondarySlot(), -1);
    // The primary's table has 36 slots: its own two and 34 for the others.
    EXPECT_EQ((*streams[34])->frameIndex(), 35);
    EXPECT_EQ((*streams[35])->frameIndex(), -1);
    for (auto it = streams.rbegin(); it != streams.rend(); ++it) (*it)->stop();
}

TEST_F(StreamGroupTest, DestroyingTheOnlyStreamEndsTheCallVideo)
{
    PeerSocket peer;
    auto only = makeStream(peer.address(), {.receive = false});
    EXPECT_EQ(LayoutState::shared().vidCallStarted, 1);
    only->stop();
    EXPECT_FALSE(StreamGroup::shared().primary());
    EXPECT_EQ(LayoutState::shared().vidCallStarted, 0);
    EXPECT_EQ(pjmedia_vid_get_primary_call_id(), -1);
}

// Streams come and go while packets arrive on every leg, the primary sends
// and the group is read from other threads. Runs for a few seconds; the
// sanitizer builds run it for a minute (LUMORO_VIDEOENGINE_SOAK_SECONDS=60).
TEST_F(StreamGroupTest, CreateAndDestroyUnderTraffic)
{
    const char* configured = std::getenv("LUMORO_VIDEOENGINE_SOAK_SECONDS");
    const double seconds = configured ? std::atof(configured) : 3.0;
    PeerSocket peer;
    std::mutex lock;
    std::vector<NetAddress> ports;
    std::atomic<bool> done{false};

    std::thread traffic([&] {
        std::mt19937 random(7);
        uint16_t seq = 1;
        const std::vector<std::vector<uint8_t>> kinds = {
            controlPacket(0, kCallAction, 1, 2, "all"), controlPacket(0, kResetCommand, 1, 1, ""),
            controlPacket(0, kVideoCount, 3, 0, ""),    controlPacket(0, kParticipantRequest, 1, 0, "0|a|b|1|0|"),
            noticePacket(1, 20),                       controlPacket(2, 5, 0, 0, "")};
        while (!done) {
            std::vector<NetAddress> targets;
            {
                std::lock_guard guard(lock);
                targets = ports;
            }
            for (const auto& to : targets) {
                ++seq;
                peer.send(to, rtpPacket(97, seq, 1000u * seq, true, std::vector<uint8_t>(300, 0x41)));
                peer.send(to, kinds[random() % kinds.size()]);
            }
            peer.drain(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread sender([&] {
        const auto unit = accessUnit(4000);
        while (!done) {
            pjmedia_vid_set_encoded_buffer(unit.data(), unit.size());
            send_notification_of_vid_count();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });

    std::mt19937 random(11);
    std::vector<std::unique_ptr<TestStream>> live;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    // A loaded machine makes streams slowly: go on until enough were made.
    const auto latest = start + std::chrono::seconds(60);
    int made = 0;
    while (std::chrono::steady_clock::now() < latest && (std::chrono::steady_clock::now() < end || made <= 10)) {
        if (live.size() < 6 && (live.empty() || random() % 2)) {
            auto s = makeStream(peer.address(), {.receive = random() % 2 == 0, .callId = made++});
            ASSERT_TRUE(s);
            live.push_back(std::move(s));
        } else {
            const size_t victim = random() % live.size();
            live[victim]->stop();
            live.erase(live.begin() + long(victim));
        }
        std::lock_guard guard(lock);
        ports.clear();
        for (const auto& s : live) ports.push_back(s->rtp->localRtp());
    }
    done = true;
    traffic.join();
    sender.join();
    live.clear();
    EXPECT_GT(made, 10);
}
