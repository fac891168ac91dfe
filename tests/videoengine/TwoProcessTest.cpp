// Two processes on loopback through a loss relay: the far side sends its
// virtual camera through the hardware-encoding bridge; this side receives.
// tshark watches the packets between the far side and the relay.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

#include "EngineTestSupport.h"
#include "PeerProcess.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/LossRelay.h"
#include "testsupport/TestEnvironment.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/FileDataRecord.h"
#include "videoengine/InCallData.h"
#include "videoengine/LossNotice.h"
#include "videoengine/RtpWire.h"
#include "videoengine/SessionControl.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/StreamGroup.h"

using namespace enginetest;
using namespace lumoro::videoengine;

namespace {

bool onPath(const std::string& tool) { return testsupport::runCommand("command -v " + tool + " >/dev/null").status == 0; }

std::vector<uint8_t> fromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

struct Captured {
    bool fromPeer = false;  // the far side towards the relay
    std::vector<uint8_t> bytes;
};

// The far side, the relay and this side's receiving stream.
class TwoProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineGlobals();
        ASSERT_TRUE(relay.start());
    }
    void TearDown() override
    {
        if (b) b->stop();
        relay.stop();
        EXPECT_FALSE(StreamGroup::shared().primary());
    }

    void startReceiver()
    {
        // The far side's 640 x 360 camera fills its 1280 x 720 conference picture.
        b = makeStream({"127.0.0.1", relay.bPort()}, {.width = 1280, .height = 720});
        ASSERT_TRUE(b);
        (*b)->setPictureTap([this](const lumoro::video::VideoFrame& f) {
            ++pictures;
            if (f.width != 1280 || f.height != 720) ++wrongSize;
        });
        (*b)->setKeyFrameRequester([this] { ++keyRequests; });
        relay.setB(b->rtp->localRtp().port);
    }
    void startPeer(double seconds)
    {
        ASSERT_TRUE(peer.start({"rtp", "--remote-port", std::to_string(relay.aPort()), "--send", "640x360", "--fps",
                                "15", "--seconds", std::to_string(seconds)}));
        const int port = peer.waitForPort();
        ASSERT_GT(port, 0) << peer.output();
        peerPort = port;
        relay.setA(uint16_t(port));
    }
    void finishPeer()
    {
        ASSERT_TRUE(peer.waitForExit(60)) << peer.output();
        ASSERT_TRUE(peer.waitForOutput("DONE", 1)) << peer.output();
        // What was in flight settles.
        waitFor([&] { return false; }, 0.5);
    }

    testsupport::LossRelay relay;
    PeerProcess peer;
    std::unique_ptr<TestStream> b;
    std::atomic<int> pictures{0}, wrongSize{0}, keyRequests{0};
    int peerPort = 0;  // its RTP port; RTCP on the next
};

uint32_t sumOf(const std::vector<uint8_t>& data)
{
    uint32_t sum = 0;
    for (uint8_t v : data) sum = sum * 31 + v;
    return sum;
}

}  // namespace

TEST_F(TwoProcessTest, CameraPicturesCrossThroughTheBridgeInPacketsOfTheirShape)
{
    if (!testsupport::FfmpegProcess::canCaptureOnLoopback())
        GTEST_SKIP() << "tshark is not installed or may not capture on the loopback device here";
    testsupport::TempDir dir;
    const auto capture = dir / "far-side.pcap";
    testsupport::FfmpegProcess tshark;
    if (!tshark.start({"-i", "lo", "-f", "udp port " + std::to_string(relay.aPort()), "-w", capture.string()},
                      "tshark") ||
        !tshark.waitForOutput("Capturing on", 15))
        GTEST_SKIP() << "tshark cannot capture here: " << tshark.output();
    startReceiver();
    startPeer(8);

    // Half-way: a stream-information request, a file block with zero bytes, and a record claiming 5000 bytes.
    ASSERT_TRUE(waitFor([&] { return pictures > 30; }, 20));
    pjmedia_vid_send_req_stream_info(**b);
    lumoro::video::CustomerDataFrame block;
    block.type = 2;
    block.command = 5;
    block.sequence = 77;
    block.data.resize(1000);
    for (size_t i = 0; i < block.data.size(); ++i) block.data[i] = uint8_t(i % 4 ? i * 13 : 0);
    pjmedia_vid_stream_send_customer_data(b->stream.get(), block);
    std::vector<uint8_t> claimed(kDataPacketBytes, 0);
    writeRtpHeader(claimed.data(), true, kControlPayload, 0, 1, b->rtp->ssrc());
    FileDataRecord record;
    record.command = 5;
    record.encode(claimed.data() + 12);
    writeU32(claimed.data() + 12 + 16, 5000);
    b->rtp->sendRaw({"127.0.0.1", relay.bPort()}, claimed.data(), claimed.size());
    finishPeer();
    tshark.interrupt();

    const auto result = peer.result();
    const long long sent = result.at("frames");
    ASSERT_GT(sent, 60);
    EXPECT_GE(pictures.load(), sent * 95 / 100) << "of " << sent << " sent";
    EXPECT_EQ(wrongSize.load(), 0);
    EXPECT_EQ(keyRequests.load(), 0);
    EXPECT_EQ(result.at("probes"), 10);

    const auto data = peer.dataLines();
    ASSERT_EQ(data.size(), 2u) << peer.output();
    EXPECT_EQ(data[0].at("length"), "1000");
    EXPECT_EQ(data[0].at("sequence"), "77");
    EXPECT_EQ(std::stoul(data[0].at("sum"), nullptr, 16), sumOf(block.data));
    EXPECT_EQ(data[0].at("zeros"), "250");
    EXPECT_EQ(data[1].at("length"), "1200");

    const auto dump = testsupport::runCommand("tshark -r '" + capture.string() +
                                              "' -T fields -e udp.dstport -e udp.payload 2>/dev/null");
    ASSERT_EQ(dump.status, 0) << dump.output;
    std::vector<Captured> packets;
    std::istringstream lines(dump.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string port, hex;
        // tshark's own remarks share the output.
        if (!(fields >> port >> hex) || port.find_first_not_of("0123456789") != std::string::npos) continue;
        packets.push_back({std::stoi(port) == relay.aPort(), fromHex(hex)});
    }
    ASSERT_GT(packets.size(), 200u);
    int videoIndex = -1, probes = 0, dataRecords = 0, answers = 0;
    bool expectProbe = false;
    for (const auto& p : packets) {
        ASSERT_GE(p.bytes.size(), 12u);
        const uint8_t pt = p.bytes[1] & 0x7f;
        const uint16_t seq = readU16(p.bytes.data() + 2);
        if (pt == kControlPayload) {
            EXPECT_EQ(seq, 0);
            const bool data = p.bytes[12] == kFileTransferKind;
            EXPECT_EQ(p.bytes.size(), data ? kDataPacketBytes : kControlPacketBytes);
            dataRecords += data;
            answers += p.fromPeer && !data;
        } else if (pt == kLossNoticePayload) {
            EXPECT_EQ(p.bytes.size(), kLossNoticeBytes);
            EXPECT_EQ(p.bytes[1], 0xFE);
            EXPECT_EQ(seq, 0);
            if (p.fromPeer && readU32(p.bytes.data() + 12) == 0 && readU32(p.bytes.data() + 16) == 0) {
                EXPECT_TRUE(expectProbe) << "an empty notice after video packet " << videoIndex;
                ++probes;
            }
        } else if (pt == kMainVideoPayload && p.fromPeer) {
            EXPECT_FALSE(expectProbe) << "no empty notice after video packet " << videoIndex;
            EXPECT_LE(p.bytes.size() - kRtpHeaderBytes, 900u);
            ++videoIndex;
        }
        if (p.fromPeer && (pt == kMainVideoPayload || pt == kLossNoticePayload))
            expectProbe = pt == kMainVideoPayload && videoIndex < 100 && videoIndex % 10 == 0;
    }
    EXPECT_EQ(probes, 10);
    EXPECT_EQ(dataRecords, 2);
    EXPECT_GE(answers, 1) << "the stream-information answer";
}

TEST_F(TwoProcessTest, TwoLostPacketsAreResentFromTheStoreWithoutAKeyFrame)
{
    std::mutex lock;
    std::optional<uint16_t> base;
    std::set<uint16_t> dropped;
    relay.setRuleFromA([&](const uint8_t* d, size_t n) {
        if (n < 12 || (d[1] & 0x7f) != kMainVideoPayload) return false;
        const uint16_t seq = readU16(d + 2);
        std::lock_guard guard(lock);
        if (!base) base = seq;
        const uint16_t offset = uint16_t(seq - *base);
        return (offset == 102 || offset == 103) && dropped.insert(seq).second;
    });
    std::vector<std::pair<uint32_t, uint32_t>> notices;
    relay.setWatchFromB([&](const uint8_t* d, size_t n) {
        if (!looksLikeLossNotice(d, n)) return;
        const uint32_t first = readU32(d + 12), last = readU32(d + 16);
        if (first == 0 && last == 0) return;
        std::lock_guard guard(lock);
        notices.emplace_back(first, last);
    });
    startReceiver();
    startPeer(5);
    finishPeer();

    std::lock_guard guard(lock);
    ASSERT_TRUE(base);
    ASSERT_EQ(dropped.size(), 2u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, uint16_t(*base + 102));
    EXPECT_EQ(notices[0].second, uint16_t(*base + 103));
    const auto result = peer.result();
    EXPECT_EQ(result.at("noticesReceived"), 1);
    EXPECT_EQ(result.at("retransmitted"), 2);
    EXPECT_EQ(result.at("notInStore"), 0);
    EXPECT_EQ((*b)->counter(StreamCounter::Lost), 2u);
    EXPECT_EQ(keyRequests.load(), 0);
    EXPECT_EQ((*b)->stats().picturesDropped, 0u);
    EXPECT_GE(pictures.load(), result.at("frames") * 95 / 100);
}

namespace {

// True for a packet that starts or carries an IDR slice (single unit, first fragment, or aggregate).
bool startsKeyFrame(const uint8_t* payload, size_t size)
{
    if (size < 2) return false;
    const uint8_t type = payload[0] & 0x1f;
    if (type == 5) return true;
    if (type == 28) return (payload[1] & 0x80) && (payload[1] & 0x1f) == 5;
    if (type != 24) return false;
    for (size_t at = 1; at + 2 < size;) {
        const size_t length = size_t(payload[at]) << 8 | payload[at + 1];
        if (at + 2 + length > size || length == 0) return false;
        if ((payload[at + 2] & 0x1f) == 5) return true;
        at += 2 + length;
    }
    return false;
}

// A picture-loss indication (RTCP payload-specific feedback, format 1) from `sender` about `media`.
std::vector<uint8_t> pictureLossIndication(uint32_t sender, uint32_t media)
{
    std::vector<uint8_t> packet{0x81, 206, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    writeU32(packet.data() + 4, sender);
    writeU32(packet.data() + 8, media);
    return packet;
}

}  // namespace

// The far side's camera is sent through the application's encoder, whose own
// key frames come every 120 pictures (8 s): a receiver that joins after the
// first one and asks by RTCP gets a key frame at once; a flood of a thousand
// requests a second costs one key frame per 500 ms.
TEST_F(TwoProcessTest, ALateJoinerAskingByRtcpSeesAPictureAtOnceAndAFloodCostsOneKeyFramePerHalfSecond)
{
    std::mutex lock;
    std::atomic<bool> joined{false};
    std::optional<uint32_t> firstTimestamp;
    std::atomic<bool> pastFirstSecond{false};
    std::set<uint32_t> keyFramesPassed;
    relay.setRuleFromA([&](const uint8_t* d, size_t n) {
        if (n <= kRtpHeaderBytes || (d[1] & 0x7f) != kMainVideoPayload) return false;
        if (joined) {
            if (startsKeyFrame(d + kRtpHeaderBytes, n - kRtpHeaderBytes)) {
                std::lock_guard guard(lock);
                keyFramesPassed.insert(readU32(d + 4));
            }
            return false;
        }
        // Before the join nothing reaches the receiver; a second of pictures goes by first.
        const uint32_t timestamp = readU32(d + 4);
        std::lock_guard guard(lock);
        if (!firstTimestamp) firstTimestamp = timestamp;
        if (timestamp - *firstTimestamp > 90000) pastFirstSecond = true;
        return true;
    });
    startReceiver();
    startPeer(7);
    ASSERT_TRUE(waitFor([&] { return pastFirstSecond.load(); }, 20)) << peer.output();
    joined = true;

    // Its pictures wait for a key frame until it asks for one.
    ASSERT_TRUE(waitFor([&] { return (*b)->stats().picturesDropped > 0; }, 10)) << peer.output();
    EXPECT_EQ(pictures.load(), 0);
    const auto ask = pictureLossIndication(b->rtp->ssrc(), 0);
    const uint16_t farRtcpPort = uint16_t(peerPort + 1);
    ASSERT_TRUE(b->rtp->sendRaw({"127.0.0.1", farRtcpPort}, ask.data(), ask.size()));
    ASSERT_TRUE(waitFor([&] { return pictures > 0; }, 3)) << "the next key frame of its own comes after 8 s";

    // A flood: a thousand requests in a second.
    const auto floodStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        b->rtp->sendRaw({"127.0.0.1", farRtcpPort}, ask.data(), ask.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the flood's own pace
    }
    const auto floodMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - floodStart).count();
    finishPeer();

    const auto result = peer.result();
    const long long answered = result.at("asksAnswered");
    EXPECT_GE(answered, 2);
    EXPECT_LE(answered, 2 + floodMs / 500) << "over " << floodMs << " ms";
    EXPECT_GE(result.at("asksIgnored"), 1001 - answered);
    EXPECT_LE(result.at("keyFramesAsked"), answered + 1) << "the answers, and the encoder's start";
    std::lock_guard guard(lock);
    // Every answered request went out as an IDR picture; besides them at most the encoder's own one at 8 s.
    EXPECT_GE(keyFramesPassed.size(), size_t(answered));
    EXPECT_LE(keyFramesPassed.size(), size_t(answered + 1));
}
