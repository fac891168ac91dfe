// Captures seed inputs for the fuzz targets from the real components talking
// over loopback: the frame link's server receiving from its client, RTP and
// RTCP sent by the media core for every codec, TURN replies from coturn,
// ICE checks between two checkers, jitter-buffer steps from captured RTP
// timestamps, schema blobs filled as the round-trip tests fill them and a
// domain file as the REST client writes it.
//
// fuzz_seeds <corpus folder>   (writes into <corpus folder>/<target>/)

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PropertyList.h"
#include "foundation/FrameLinkClient.h"
#include "foundation/FrameLinkServer.h"
#include "foundation/FramePdu.h"
#include "schema/RoundTripCases.h"
#include "schema/TLClassStore.h"
#include "sipengine/media/AudioSdp.h"
#include "sipengine/media/AudioStream.h"
#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/IceChecker.h"
#include "sipengine/media/RtpSession.h"
#include "sipengine/media/TurnClient.h"
#include "testsupport/Coturn.h"

namespace fs = std::filesystem;
using namespace lumoro;
using namespace lumoro::media;
using Bytes = std::vector<uint8_t>;

namespace {

// Set once by main before any seed function runs; writeSeed reads it for each path, so nothing may
// be written before that assignment.
fs::path corpus;

// Makes the target's subfolder on demand and opens the file truncating, so a second run replaces
// seeds of the same name. Names must be unique within one target, or the later seed overwrites the
// earlier one.
void writeSeed(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = corpus / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends one step of a seed: the step byte, the length as two bytes with the high one first, then
// the bytes. A 300-byte record gets the length bytes 0x01 0x2C. The length field holds at most
// 65535; the packets passed here come from drain, whose buffer caps them at 4096.
void putRecord(Bytes& out, uint8_t step, const Bytes& record) {
    out.push_back(step);
    out.push_back(static_cast<uint8_t>(record.size() >> 8));
    out.push_back(static_cast<uint8_t>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
}

// Most significant byte first, so 0x01020304 is appended as 01 02 03 04. The shift is signed
// because the loop ends when it reaches -8.
void put32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Datagrams arriving on a socket, read until none comes for a while.
std::vector<Bytes> drain(UdpSocket& socket, int quietMs) {
    std::vector<Bytes> datagrams;
    Bytes buffer(4096);
    NetAddress from;
    int got;
    // The wait applies to each datagram anew, not to the whole drain: the loop ends once quietMs
    // pass without one, or on any other result of zero or less.
    while ((got = socket.receive(buffer.data(), buffer.size(), from, quietMs)) > 0) {
        datagrams.emplace_back(buffer.begin(), buffer.begin() + got);
    }
    return datagrams;
}

// The offset counts the samples already sent, which keeps the tone's phase continuous from frame
// to frame: with 320-sample frames the second starts at offset 320, where the first left off. The
// tone is 440 Hz at 16000 samples a second.
PcmBuffer sine(size_t samples, size_t offset) {
    PcmBuffer out(samples);
    for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * double(i + offset) / 16000));
    return out;
}

void schemaSeeds() {
    int written = 0;
    for (const auto& example : cases::roundTripCases()) {
        // A new filler for each example, so what one blob is filled with does not depend on the
        // examples before it.
        cases::Filler fill;
        auto blob = TLClassStore::sharedManager().serialize(example.make(fill));
        if (!blob) continue;
        writeSeed("schema_blob", std::string(example.name) + ".bin", *blob);
        ++written;
    }
    std::printf("schema_blob: %d blobs\n", written);
}

// Runs a real server and client over loopback, gathers what the server's callback delivers, and
// saves it both as one stream and cut into single frames. The callback refers to locals of this
// function, which fixes the order of the shutdown at the end.
void frameLinkSeeds() {
    std::mutex mutex;
    std::condition_variable changed;
    Bytes received;
    bool peerGone = false;
    // A null data pointer is taken as the sign that the peer has gone; anything else is appended.
    // The mutex guards both the buffer and the flag, as the waiting code below reads the flag
    // while the server is still running.
    setDataCallback([&](const uint8_t* data, int length) {
        std::lock_guard lock(mutex);
        if (data) received.insert(received.end(), data, data + length);
        else peerGone = true;
        changed.notify_all();
    });
    UdpSocket probe;
    std::string error;
    probe.bind("127.0.0.1", 0, error);
    const uint16_t port = probe.localAddress().port;  // a TCP port free as UDP is likely free
    probe.close();
    std::thread server([port] { initTCPServer(port); });
    while (!getTCPServerStarted()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Sent in this order, and the cutting loop below walks the same array, so both stay in step.
    // Zero gives a frame with a header and no payload.
    const size_t sizes[] = {0, 1, 44, 300, 1500};
    if (initTCPClient("127.0.0.1", port) == 0) {
        // Must be at least as long as the largest size above. The pattern wraps at 256: index 8
        // gives 255 and index 9 gives 30.
        Bytes payload(2000);
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 31 + 7);
        for (size_t size : sizes) tcpClientSendData(payload.data(), static_cast<int>(size));
        stopTCPClient();
        // The server hands on what it gathered when the peer goes.
        std::unique_lock lock(mutex);
        // The predicate covers a peer that was already gone before the wait began. After ten
        // seconds the function goes on with whatever has arrived.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return peerGone; });
    }
    // Stopping comes before the join, since the thread ends only when initTCPServer returns. The
    // callback is cleared after that and before the locals it refers to go out of scope.
    stopTCPServer();
    server.join();
    setDataCallback(nullptr);
    writeSeed("frame_pdu", "stream", received);
    size_t at = 0;
    for (size_t size : sizes) {
        // Each frame is taken to be a header of kPduHeaderSize bytes followed by its payload, back
        // to back. The 44-byte payload's frame therefore starts after two headers and one payload
        // byte. If the capture is short, the loop stops at the first frame that is not complete.
        const size_t frame = kPduHeaderSize + size;
        if (at + frame > received.size()) break;
        writeSeed("frame_pdu", "frame-" + std::to_string(size), Bytes(received.begin() + at, received.begin() + at + frame));
        at += frame;
    }
    std::printf("frame_pdu: %zu bytes captured\n", received.size());
}

// One call leg sending to a plain socket: its RTP and RTCP, captured.
struct CapturedLeg {
    std::vector<Bytes> rtp;
    std::vector<Bytes> rtcp;
};

// Sends about 600 ms of tone through a real AudioStream to two sockets that are read only after
// the session has stopped. If the session, SRTP or the stream cannot be set up, the leg comes back
// empty and the caller carries on with no packets.
CapturedLeg captureLeg(const CodecRegistry& registry, const CodecInfo& codec, bool srtp) {
    CapturedLeg leg;
    UdpSocket rtpSink, rtcpSink;
    std::string error;
    rtpSink.bind("127.0.0.1", 0, error);
    rtcpSink.bind("127.0.0.1", 0, error);
    auto rtp = std::make_shared<RtpSession>();
    if (!rtp->open("127.0.0.1", 0, 0, error)) return leg;
    rtp->setRemote(rtpSink.localAddress(), rtcpSink.localAddress());
    // The fuzz targets receive with these keys: the peer's key seals what we capture.
    if (srtp && !rtp->enableSrtp("ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CB", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd", error)) {
        return leg;
    }
    // A short interval, so that reports go out within the brief run.
    rtp->setRtcpInterval(std::chrono::milliseconds(20));
    AudioStreamConfig config;
    config.name = "seed";
    config.codec = codec;
    config.dtmfPayloadType = 101;
    auto stream = AudioStream::create(registry, 16000, config, rtp, error);
    if (!stream) {
        std::fprintf(stderr, "%s: %s\n", codec.encodingName.c_str(), error.c_str());
        return leg;
    }
    rtp->start();
    // Thirty frames of 320 samples, 20 ms each at 16000 Hz, paced by the sleep to match real time.
    // The digits are sent at frame 20, which leaves nine more frames, roughly 200 ms, for their
    // events to go out before the stop.
    for (int i = 0; i < 30; ++i) {
        stream->putFrame(sine(320, size_t(i) * 320));
        if (i == 20) stream->sendDtmf("5#");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The session stops before the sinks are drained; while it was still sending, drain would keep
    // finding new packets and might not see a quiet spell.
    rtp->stop();
    leg.rtp = drain(rtpSink, 50);
    leg.rtcp = drain(rtcpSink, 50);
    return leg;
}

// Builds the RTP, RTCP and jitter-buffer seeds from one plain capture per codec and one more with
// SRTP. Each capture runs in real time, so this step takes well over half a second per codec.
void mediaSeeds() {
    auto registry = CodecRegistry::withBuiltins();
    const auto codecs = registry->allCodecs();
    std::vector<Bytes> pcmuRtp;
    for (size_t index = 0; index < codecs.size(); ++index) {
        const auto& codec = codecs[index].info;
        const std::string name = codec.encodingName + "-" + std::to_string(codec.clockRate);
        CapturedLeg plain = captureLeg(*registry, codec, false);
        // The first byte is the codec's position in allCodecs(), so saved seeds depend on that
        // order. Both seeds carry the same packets from the plain capture and differ in the second
        // byte and in the step byte before each packet. A codec whose capture failed still gets
        // seeds, of these two bytes alone.
        Bytes seed = {static_cast<uint8_t>(index), 0};
        Bytes sealed = {static_cast<uint8_t>(index), 1};
        for (const auto& packet : plain.rtp) {
            putRecord(seed, 1, packet);
            seed.insert(seed.end(), {2, 0});
            putRecord(sealed, 0, packet);
            sealed.insert(sealed.end(), {2, 0});
        }
        writeSeed("rtp_receive", name, seed);
        writeSeed("rtp_receive", name + "-srtp", sealed);
        // Kept for the jitter-buffer steps after the loop, which need timestamps from an 8000 Hz
        // codec.
        if (codec.encodingName == "PCMU") pcmuRtp = plain.rtp;
        for (size_t i = 0; i < plain.rtcp.size() && i < 2; ++i) {
            Bytes report = {0};
            report.insert(report.end(), plain.rtcp[i].begin(), plain.rtcp[i].end());
            writeSeed("rtcp_receive", name + "-" + std::to_string(i), report);
            // The same report is saved again with another leading byte; only that byte changes.
            report[0] = 3;
            writeSeed("rtcp_receive", name + "-sealed-" + std::to_string(i), report);
        }
        std::printf("rtp_receive %s: %zu RTP, %zu RTCP\n", name.c_str(), plain.rtp.size(), plain.rtcp.size());
    }
    // Uses the first registered codec, so the registry must not be empty. Only the RTCP of this
    // leg is saved.
    CapturedLeg secure = captureLeg(*registry, codecs.front().info, true);
    for (size_t i = 0; i < secure.rtcp.size() && i < 2; ++i) {
        Bytes report = {1};
        report.insert(report.end(), secure.rtcp[i].begin(), secure.rtcp[i].end());
        writeSeed("rtcp_receive", "srtcp-" + std::to_string(i), report);
    }

    // Jitter-buffer steps from the PCMU timestamps: in order, reordered and repeated.
    if (!pcmuRtp.empty()) {
        std::vector<uint32_t> stamps;
        for (const auto& packet : pcmuRtp) {
            RtpPacket parsed;
            // Keeps payload type 0, which is PCMU, and so drops the telephone events sent under
            // type 101, whose timestamps do not advance frame by frame.
            if (parseRtp(packet.data(), packet.size(), parsed) && parsed.payloadType == 0) stamps.push_back(parsed.timestamp);
        }
        // Turns an order of packets into a seed: the first timestamp in four bytes, then for each
        // packet a step 1 with the signed distance from the previous one in frames of 160 ticks,
        // and the pair 3, 0. Timestamps 1600, 1760 and 1920 are frames 10, 11 and 12: in order
        // they give 0, 1, 1. Swapping the first two gives 1, then -1, stored as 0xFF.
        auto steps = [&](const std::vector<size_t>& order) {
            Bytes out;
            put32(out, stamps.front());
            int64_t last = stamps.front() / 160;
            for (size_t i : order) {
                const int64_t index = stamps[i] / 160;
                out.push_back(1);
                out.push_back(static_cast<uint8_t>(static_cast<int8_t>(index - last)));
                last = index;
                out.insert(out.end(), {3, 0});
            }
            return out;
        };
        std::vector<size_t> inOrder, shuffled, repeated;
        for (size_t i = 0; i < stamps.size(); ++i) inOrder.push_back(i);
        // Swaps neighbours and leaves out an unpaired last entry: five timestamps give the order
        // 1, 0, 3, 2.
        for (size_t i = 0; i + 1 < stamps.size(); i += 2) shuffled.insert(shuffled.end(), {i + 1, i});
        for (size_t i = 0; i < stamps.size(); ++i) repeated.insert(repeated.end(), {i, i});
        writeSeed("jitter_buffer", "in-order", steps(inOrder));
        writeSeed("jitter_buffer", "swapped-pairs", steps(shuffled));
        writeSeed("jitter_buffer", "repeated", steps(repeated));
        std::printf("jitter_buffer: %zu timestamps\n", stamps.size());
    }
}

// Datagrams a session's hook sees, recorded before they go on.
struct Recorder {
    std::mutex mutex;
    std::vector<Bytes> seen;
    void add(const uint8_t* data, size_t size) {
        std::lock_guard lock(mutex);
        // Copies the bytes, so the record does not depend on the caller's receive buffer.
        seen.emplace_back(data, data + size);
    }
};

// Needs a coturn that can be started here; without one it prints the reason and returns, and the
// other seed functions still run.
void turnSeeds() {
    testsupport::Coturn coturn;
    if (!coturn.start()) {
        std::fprintf(stderr, "coturn: %s\n", coturn.error().c_str());
        return;
    }
    std::string error;
    RtpSession session;
    session.open("127.0.0.1", 0, 0, error);
    TurnClient turn(session, {coturn.host(), coturn.port()}, testsupport::Coturn::kUser, testsupport::Coturn::kPassword);
    turn.install();
    Recorder recorder;
    // Records first, then passes the datagram to the client and returns its answer. The forwarding
    // matters: allocate and permit need the server's replies to make progress.
    session.setTransportHook([&](const uint8_t* data, size_t size, const NetAddress& from) {
        recorder.add(data, size);
        return turn.onDatagram(data, size, from);
    });
    session.start();
    // The permission is asked for only once the allocation has succeeded. A failure is printed,
    // yet the replies recorded until then are still saved, error replies included.
    if (!turn.allocate(error) || !turn.permit({"127.0.0.1", 40000}, error)) std::fprintf(stderr, "TURN: %s\n", error.c_str());
    session.stop();
    size_t n = 0;
    for (const auto& reply : recorder.seen) {
        // Read by the stun target as its selector: bit 1 set makes the TURN server the sender, bit
        // 0 clear picks the controlled call.
        Bytes seed = {2};
        seed.insert(seed.end(), reply.begin(), reply.end());
        writeSeed("stun", "coturn-" + std::to_string(n++), seed);
    }
    std::printf("stun: %zu coturn replies\n", n);
}

void iceSeeds() {
    // The far side uses the credentials the fuzz target's checkers expect.
    RtpSession near, far;
    std::string error;
    near.open("127.0.0.1", 0, 0, error);
    far.open("127.0.0.1", 0, 0, error);
    // The near side plays the target's remote peer and the far side its local one, so checks
    // arriving at the far side carry the names and passwords the target is set up with. Changing a
    // credential here or in the target alone would make the integrity checks fail on these seeds.
    IceChecker nearIce(near, "peerufrag", "peerpassword0123456789", true);
    IceChecker farIce(far, "localufrag", "localpassword0123456789", false);
    IceCandidateLine toFar{"1", 1, 2130706431, far.localRtp(), "host"};
    IceCandidateLine toNear{"1", 1, 2130706431, near.localRtp(), "host"};
    nearIce.setRemote("localufrag", "localpassword0123456789", {toFar});
    farIce.setRemote("peerufrag", "peerpassword0123456789", {toNear});
    Recorder atFar;
    // Only the far side's incoming datagrams are recorded; the near side's hook merely forwards.
    // Hooks and periodic calls are all in place before either session starts.
    far.setTransportHook([&](const uint8_t* data, size_t size, const NetAddress& from) {
        atFar.add(data, size);
        return farIce.onDatagram(data, size, from);
    });
    near.setTransportHook([&](const uint8_t* data, size_t size, const NetAddress& from) { return nearIce.onDatagram(data, size, from); });
    near.setPeriodic([&] { nearIce.periodic(); });
    far.setPeriodic([&] { farIce.periodic(); });
    near.start();
    far.start();
    // Waits up to three seconds for the far side to select a pair. The result is not needed, as
    // whatever was recorded by then is used.
    farIce.waitSelected(3000);
    near.stop();
    far.stop();
    size_t n = 0;
    for (const auto& check : atFar.seen) {
        // Six are enough as seeds; repeated checks would add little.
        if (n >= 6) break;
        // Both sides of the target: as the controlled and as the controlling checker.
        Bytes seed = {0};
        // With selector 0 the target treats the datagram as coming from the peer and uses its
        // controlled call.
        seed.insert(seed.end(), check.begin(), check.end());
        writeSeed("stun", "ice-" + std::to_string(n++), seed);
    }
    std::printf("stun: %zu ICE checks\n", n);
}

void plistSeeds() {
    // The last value contains &, < and >, which have a meaning of their own in XML, so the seed
    // also covers escaped text.
    const plat::Value record = {{"restapi", "https://pbx.example.invalid/restapi/"},
                                {"php_restapi", "https://web.example.invalid/php/"},
                                {"new_php_restapi", "https://web.example.invalid/v2/"},
                                {"web", "https://files.example.invalid/"},
                                {"uim", "uim.example.invalid:5222"},
                                {"download", "https://files.example.invalid/download?a=1&b=<2>"}};
    auto document = detail::writeStringDictionaryPlist(record);
    if (document) writeSeed("plist", "domain.dc", Bytes(document->begin(), document->end()));
    // A dictionary without entries, as the smallest document the writer produces.
    auto empty = detail::writeStringDictionaryPlist(plat::Value::object());
    if (empty) writeSeed("plist", "empty.dc", Bytes(empty->begin(), empty->end()));
    std::printf("plist: domain files\n");
}

// Offers of the media core with ICE candidates and an SRTP key, in the
// session envelope the stack writes around them.
void sdpSeeds() {
    auto registry = CodecRegistry::withBuiltins();
    AudioSection section;
    section.port = 20000;
    section.proto = "RTP/SAVP";
    section.connection = "127.0.0.1";
    section.codecs = localSdpCodecs(*registry, 101);
    section.iceUfrag = "peerufrag";
    section.icePwd = "peerpassword0123456789";
    section.candidates = {{"1", 1, 2130706431, {"127.0.0.1", 20000}, "host"},
                          {"2", 1, 1694498815, {"192.0.2.10", 40000}, "srflx"},
                          {"3", 1, 16777215, {"198.51.100.7", 50000}, "relay"}};
    section.cryptoKey = "ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CB";
    section.rtcpPort = 20001;
    // Session-level lines must come before the first media line in SDP, so the audio section is
    // appended after them.
    const std::string envelope = "v=0\r\no=- 1000 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n";
    const std::string offer = envelope + writeAudioSection(section);
    writeSeed("sdp", "media-ice-srtp", Bytes(offer.begin(), offer.end()));
    // The second offer reuses the section: it turns sendonly, loses its candidates and key, and
    // moves from the secure profile to plain RTP/AVP to match. The ICE name and password and the
    // RTCP port stay set.
    section.direction = "sendonly";
    section.candidates.clear();
    section.proto = "RTP/AVP";
    section.cryptoKey.clear();
    const std::string hold = envelope + writeAudioSection(section);
    writeSeed("sdp", "media-hold", Bytes(hold.begin(), hold.end()));
    std::printf("sdp: media core offers\n");
}

}  // namespace

// Runs the captures one after another. A function that could not capture anything does not change
// the exit code, so the printed counts are what shows a missing set of seeds.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    corpus = argv[1];
    schemaSeeds();
    frameLinkSeeds();
    mediaSeeds();
    turnSeeds();
    iceSeeds();
    plistSeeds();
    sdpSeeds();
    return 0;
}
