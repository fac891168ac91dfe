// RTP as a call receives it: datagrams handed to the session (as the relay
// path hands them), plain or through SRTP, decoded by the negotiated codec
// into the jitter buffer, while the bridge takes frames out, concealing the
// missing ones.
//
// Input: codec index, SRTP flag, then steps: 0 a record sealed with the
// peer's SRTP key first (so the fuzzed plaintext gets past authentication),
// 1 a record handed in as it is, 2 a count of bridge turns.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "sipengine/media/AudioStream.h"
#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/RtpSession.h"
#include "sipengine/media/SrtpContext.h"
#include "FuzzReader.h"

using namespace lumoro::media;

namespace {

constexpr const char* kOurKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd";
constexpr const char* kPeerKey = "ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CB";
constexpr int kDtmfPayloadType = 101;
constexpr size_t kMaxDatagram = 2048;

std::unique_ptr<CodecRegistry> registry;
std::vector<RegisteredCodec> codecs;
// The SRTP library's crypto provider is loaded while any context lives and
// unloaded with the last one; one kept open spares loading it per input.
SrtpContext* keepCryptoLoaded;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registry = CodecRegistry::withBuiltins();
    codecs = registry->allCodecs();
    keepCryptoLoaded = new SrtpContext;
    std::string error;
    if (!keepCryptoLoaded->start(SrtpContext::Direction::Inbound, kOurKey, error)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::FuzzReader input(data, size);
    const RegisteredCodec& codec = codecs[input.byte() % codecs.size()];
    const bool srtp = input.byte() & 1;

    auto rtp = std::make_shared<RtpSession>();
    std::string error;
    SrtpContext peer;
    if (srtp && (!rtp->enableSrtp(kOurKey, kPeerKey, error) ||
                 !peer.start(SrtpContext::Direction::Outbound, kPeerKey, error))) {
        std::abort();
    }
    AudioStreamConfig config;
    config.name = "fuzz";
    config.codec = codec.info;
    config.dtmfPayloadType = kDtmfPayloadType;
    auto stream = AudioStream::create(*registry, 16000, config, rtp, error);
    if (!stream) std::abort();
    stream->setDtmfHandler([](char) {});

    while (!input.empty()) {
        const int step = input.byte() % 3;
        if (step == 2) {
            PcmBuffer frame;
            for (int turns = 1 + input.byte() % 8; turns > 0; --turns) {
                stream->getFrame(frame);
                if (frame.size() != 16000 / 50) std::abort();
            }
            continue;
        }
        std::vector<uint8_t> packet = input.record();
        if (packet.size() > kMaxDatagram) packet.resize(kMaxDatagram);
        if (srtp && step == 0) peer.protect(packet);
        rtp->deliver(packet.data(), packet.size());
    }
    return 0;
}
