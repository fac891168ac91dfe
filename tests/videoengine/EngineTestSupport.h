#pragma once
// What the video engine's tests share: loopback RTP sessions and raw peer
// sockets, conference streams that stop when the test ends, packets built
// by hand, waiting for conditions, the engine's debug lines, and a group's
// legs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sipengine/media/RtpSession.h"
#include "sipengine/media/UdpSocket.h"
#include "videoengine/ConferenceStream.h"
#include "videoengine/I420Picture.h"

namespace enginetest {

using lumoro::media::NetAddress;
using lumoro::media::RtpSession;
using lumoro::videoengine::ConferenceStream;

bool waitFor(const std::function<bool()>& condition, double seconds = 5.0);

// An I420 picture of one colour (even sides): its luma plane `luma`, its
// chroma planes `u` and `v`, neutral unless given.
inline std::vector<uint8_t> solidPicture(int w, int h, uint8_t luma, uint8_t u = 128, uint8_t v = 128)
{
    std::vector<uint8_t> p(lumoro::videoengine::I420Picture::bytes(w, h), v);
    const size_t lumaBytes = size_t(w) * size_t(h), chromaBytes = lumaBytes / 4;
    std::memset(p.data(), luma, lumaBytes);
    std::memset(p.data() + lumaBytes, u, chromaBytes);
    return p;
}

std::shared_ptr<RtpSession> openSession();

// A bare UDP socket standing in for the far side of a stream.
class PeerSocket {
public:
    PeerSocket();
    NetAddress address() const { return socket_.localAddress(); }
    void send(const NetAddress& to, const std::vector<uint8_t>& datagram);
    // The next datagram within the time, empty when none came.
    std::vector<uint8_t> receive(int timeoutMs = 1000);
    // Every datagram arriving within the time.
    std::vector<std::vector<uint8_t>> drain(int timeoutMs = 200);
    // The first datagram of this payload type within the time (others are skipped).
    std::vector<uint8_t> receiveType(uint8_t payloadType, int timeoutMs = 2000);

private:
    lumoro::media::UdpSocket socket_;
};

// A stream on its own session towards `peer`, receiving (and sending when asked), stopped at the end.
struct TestStream {
    std::shared_ptr<RtpSession> rtp;
    std::shared_ptr<ConferenceStream> stream;
    ~TestStream();
    ConferenceStream* operator->() const { return stream.get(); }
    ConferenceStream& operator*() const { return *stream; }
    void stop();
};
struct StreamSetup {
    int width = 640;   // encoding size: the tile is half of it
    int height = 360;
    bool send = false;
    bool receive = true;
    bool startReceiving = true;  // false: packets are fed by the test through onRxRtp
    int callId = 0;
    int subType = 0;  // 2: the call's slides line
};
std::unique_ptr<TestStream> makeStream(const NetAddress& peer, const StreamSetup& setup = {});

// Packets.
std::vector<uint8_t> rtpPacket(uint8_t payloadType, uint16_t sequence, uint32_t timestamp, bool marker,
                               const std::vector<uint8_t>& payload, uint32_t ssrc = 0x11223344);
std::vector<uint8_t> controlPacket(uint8_t kind, uint16_t command, int32_t value1, int32_t value2,
                                   const std::string& text);
std::vector<uint8_t> noticePacket(uint32_t first, uint32_t last, size_t size = 76);
uint8_t payloadTypeOf(const std::vector<uint8_t>& datagram);
uint16_t sequenceOf(const std::vector<uint8_t>& datagram);

// The engine's debug lines written while it lives.
class TraceLines {
public:
    TraceLines();
    ~TraceLines();
    std::string text();
    bool contains(const std::string& fragment) { return text().find(fragment) != std::string::npos; }
    size_t count(const std::string& fragment);

private:
    FILE* file_;
};

// Puts the process-wide engine values back to their start values.
void resetEngineGlobals();

// A leg of a 1280 by 720 picture whose packets the test feeds through onRxRtp.
inline constexpr StreamSetup kFedLeg{.width = 1280, .height = 720, .receive = false, .startReceiving = false};

// A test on a conference group: its legs, each on a stream towards a far side
// of its own. The engine's values start and end at their start values; the
// streams stop at the end, the newest first.
class ConferenceGroupTest : public ::testing::Test {
protected:
    void SetUp() override { resetEngineGlobals(); }
    void TearDown() override;
    // The primary and `secondaries` legs; with `firstCallId` their call ids
    // count up from it, else each has the setup's.
    void makeGroup(int secondaries, StreamSetup setup = kFedLeg, std::optional<int> firstCallId = std::nullopt);
    ConferenceStream& stream(int i) { return **streams[size_t(i)]; }
    ConferenceStream& primary() { return stream(0); }

    std::vector<std::unique_ptr<PeerSocket>> peers;
    std::vector<std::unique_ptr<TestStream>> streams;
};

}  // namespace enginetest
