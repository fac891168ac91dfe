/*
 * Gives the engine's tests real UDP traffic on loopback, hand-built datagrams, captured log text
 * and a clean process-wide state. A stream from makeStream() sends to a PeerSocket's address,
 * where the test reads raw datagrams back and picks them apart by payload type and sequence
 * number. TraceLines and resetEngineGlobals() both change state that the whole process shares, so
 * what one test leaves there reaches the next. ConferenceGroupTest ties these together: it resets
 * the globals, builds one peer and one stream for each leg, and takes the streams down before it
 * resets the globals again.
 */
#include "EngineTestSupport.h"

#include <thread>

#include "sipengine/engine/DebugLog.h"
#include "videoengine/AudioOnlyTiles.h"
#include "videoengine/ColorBoxes.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LayoutState.h"
#include "videoengine/LossNotice.h"
#include "videoengine/RtpWire.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/TileHitTest.h"
#include "videoengine/Trace.h"

namespace enginetest {

using namespace lumoro::videoengine;

bool waitFor(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check after the deadline counts a condition that came true during the final sleep.
    // It also means that a wait of 0 seconds still tests the condition once.
    return condition();
}

std::shared_ptr<RtpSession> openSession()
{
    auto rtp = std::make_shared<RtpSession>();
    std::string error;
    if (!rtp->open("127.0.0.1", 0, 0, error)) return nullptr;
    return rtp;
}

PeerSocket::PeerSocket()
{
    std::string error;
    // Port 0 leaves the choice of a free port to the system, so several peers can live side by
    // side; address() tells which one it became.
    socket_.bind("127.0.0.1", 0, error);
}

void PeerSocket::send(const NetAddress& to, const std::vector<uint8_t>& datagram)
{
    socket_.sendTo(to, datagram.data(), datagram.size());
}

std::vector<uint8_t> PeerSocket::receive(int timeoutMs)
{
    std::vector<uint8_t> buffer(4096);
    NetAddress from;
    const int got = socket_.receive(buffer.data(), buffer.size(), from, timeoutMs);
    // A timeout or an error shrinks the buffer to nothing, so callers test for empty and never see
    // the unused part of the 4096 bytes.
    buffer.resize(got > 0 ? size_t(got) : 0);
    return buffer;
}

// The timeout starts anew for each datagram: the call returns after the first silence of
// timeoutMs, not timeoutMs after it began.
std::vector<std::vector<uint8_t>> PeerSocket::drain(int timeoutMs)
{
    std::vector<std::vector<uint8_t>> out;
    while (true) {
        auto d = receive(timeoutMs);
        if (d.empty()) return out;
        out.push_back(std::move(d));
    }
}

std::vector<uint8_t> PeerSocket::receiveType(uint8_t payloadType, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Short waits of 50 ms bring the loop back to the deadline check even when nothing
        // arrives. Datagrams of other types are taken off the socket and lost to later calls.
        auto d = receive(50);
        if (!d.empty() && payloadTypeOf(d) == payloadType) return d;
    }
    return {};
}

TestStream::~TestStream() { stop(); }

void TestStream::stop()
{
    // The stream stops before the session it was created on. Only the stream pointer is dropped,
    // so after stop() the operators have no stream to reach, while rtp stays readable.
    if (stream) stream->stop();
    if (rtp) rtp->stop();
    stream.reset();
}

std::unique_ptr<TestStream> makeStream(const NetAddress& peer, const StreamSetup& setup)
{
    auto t = std::make_unique<TestStream>();
    t->rtp = openSession();
    if (!t->rtp) return nullptr;
    // The second address is the same host one port higher, for example 40000 and 40001. PeerSocket
    // binds a single port, so its receive() sees only what goes to the first.
    t->rtp->setRemote(peer, {peer.host, uint16_t(peer.port + 1)});
    lumoro::video::VideoStreamConfig config;
    config.callId = setup.callId;
    config.subType = setup.subType;
    config.send = setup.send;
    config.receive = setup.receive;
    config.encoder.width = setup.width;
    config.encoder.height = setup.height;
    config.encoder.frameRate = 15;
    config.decodeWidth = setup.width;
    config.decodeHeight = setup.height;
    std::string error;
    t->stream = ConferenceStream::create(config, t->rtp, error);
    // Returning here destroys t, whose destructor still stops the session that was opened.
    if (!t->stream) return nullptr;
    // Without this neither the session nor the stream is started, and packets get in only when the
    // test hands them over.
    if (setup.startReceiving) {
        t->rtp->start();
        t->stream->start();
    }
    return t;
}

std::vector<uint8_t> rtpPacket(uint8_t payloadType, uint16_t sequence, uint32_t timestamp, bool marker,
                               const std::vector<uint8_t>& payload, uint32_t ssrc)
{
    std::vector<uint8_t> out(kRtpHeaderBytes + payload.size());
    writeRtpHeader(out.data(), marker, payloadType, sequence, timestamp, ssrc);
    std::copy(payload.begin(), payload.end(), out.begin() + kRtpHeaderBytes);
    return out;
}

std::vector<uint8_t> controlPacket(uint8_t kind, uint16_t command, int32_t value1, int32_t value2,
                                   const std::string& text)
{
    std::vector<uint8_t> out(kControlPacketBytes);
    writeRtpHeader(out.data(), true, kControlPayload, 0, 1000, 0x11223344);
    SessionControlRecord r;
    r.kind = kind;
    r.command = command;
    r.value1 = value1;
    r.value2 = value2;
    r.setText(text);
    r.encode(out.data() + kRtpHeaderBytes);
    return out;
}

std::vector<uint8_t> noticePacket(uint32_t first, uint32_t last, size_t size)
{
    // The buffer holds at least a whole notice, so buildLossNotice() has room even when the test
    // wants a shorter packet; the resize below then cuts it to the asked size.
    std::vector<uint8_t> out(std::max<size_t>(size, kLossNoticeBytes));
    uint8_t header[kRtpHeaderBytes];
    writeRtpHeader(header, true, kLossNoticePayload, 0, 1000, 0x11223344);
    buildLossNotice(out.data(), header, {first, last, 0, kMainVideoPayload});
    out.resize(size);
    return out;
}

// The top bit of byte 1 is the RTP marker, so it is masked off: 0xe1 gives 97. A datagram too
// short for the field gives 0.
uint8_t payloadTypeOf(const std::vector<uint8_t>& d) { return d.size() > 1 ? d[1] & 0x7f : 0; }
uint16_t sequenceOf(const std::vector<uint8_t>& d) { return d.size() > 3 ? readU16(d.data() + 2) : 0; }

TraceLines::TraceLines() : file_(std::tmpfile())
{
    lumoro::setTraceOutput(file_);
    setTraceLevel(5);
}

TraceLines::~TraceLines()
{
    setTraceLevel(3);
    // The trace must let go of the file before it is closed, or a later line would be written to a
    // closed FILE.
    lumoro::setTraceOutput(nullptr);
    std::fclose(file_);
}

std::string TraceLines::text()
{
    // Lines may still wait in the log writer's ring (a stream's thread starts it): let it print them first.
    lumoro::drainTrace(5);
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file_)) out.append(buffer, got);
    // The next trace line must land behind the earlier ones, and C asks for a repositioning
    // between reading and writing the same stream. Every call of text() thus returns all lines
    // since construction.
    std::fseek(file_, 0, SEEK_END);
    return out;
}

size_t TraceLines::count(const std::string& fragment)
{
    const std::string all = text();
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = all.find(fragment); at != std::string::npos; at = all.find(fragment, at + 1)) ++n;
    return n;
}

void resetEngineGlobals()
{
    LayoutState& layout = LayoutState::shared();
    layout.layoutStyle = 0;
    layout.layoutStyleDemo = 0;
    layout.hostLayoutStyle = 0;
    layout.isMeetingHost = 1;
    layout.audioDesktopOnly = 0;
    layout.isDocShareMode = 0;
    layout.setOnLayoutApplied(nullptr);
    layout.isShowLocalVid = 1;
    layout.dsShowVideo = 0;
    layout.hostAttendeeMode = 0;
    layout.pauseDisplayVideo = 0;
    layout.displayAudioOnlyStream = 1;
    for (auto& w : layout.sndEncodeW) w = 0;
    for (auto& h : layout.sndEncodeH) h = 0;
    lumoro::videoengine::AudioOnlyTiles::shared().clear();
    lumoro::videoengine::ColorBoxes::shared().reset();
    // Callbacks set by a test may capture its local variables by reference. Clearing them here
    // keeps a later test from calling into a stack frame that is gone.
    lumoro::videoengine::set_screen_mouse_down(nullptr);
    EngineSettings& settings = EngineSettings::shared();
    settings.appLayerEncodeEnabled = 1;
    settings.appLayerEncodeFormat = 1;
    settings.pauseVideo = 0;
    settings.cameraRotation = 0;
    settings.isSupportMode = 0;
    settings.rtspCameraCount = 0;
    settings.keyframeInterval = 20;
    settings.isLumoro = 1;
    settings.setEncoderHooks(nullptr, nullptr, nullptr);
    settings.setBitrateHook(nullptr);
    settings.setEncodedDataHook(nullptr);
    settings.setCaptureHook(nullptr);
    settings.setPrimaryChange(nullptr);
    settings.setDataCallback(nullptr);
    settings.setUser("");
    settings.setLabel("");
    settings.showVideoLabel = 1;
    settings.setKeyFrameStatusCallback(nullptr);
    resetPeerTraceBudget();  // a test that floods the log leaves the next its lines
}

void ConferenceGroupTest::TearDown()
{
    while (!streams.empty()) streams.pop_back();
    resetEngineGlobals();
}

void ConferenceGroupTest::makeGroup(int secondaries, StreamSetup setup, std::optional<int> firstCallId)
{
    // The bound is inclusive because leg 0 is the primary: makeGroup(2, setup, 10) builds three
    // legs with call ids 10, 11 and 12.
    for (int i = 0; i <= secondaries; ++i) {
        peers.push_back(std::make_unique<PeerSocket>());
        if (firstCallId) setup.callId = *firstCallId + i;
        streams.push_back(makeStream(peers.back()->address(), setup));
    }
}

}  // namespace enginetest
