// RTP as a call receives it: datagrams handed to the session (as the relay
// path hands them), plain or through SRTP, decoded by the negotiated codec
// into the jitter buffer, while the bridge takes frames out, concealing the
// missing ones. The input picks the codec and whether SRTP is on; with
// SRTP, a packet is either sealed with the peer's key first (so the
// fuzzed plaintext gets past authentication) or handed in as it is.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "sipengine/media/AudioStream.h"
#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/RtpSession.h"
#include "sipengine/media/SrtpContext.h"

using namespace lumoro::media;

namespace {

constexpr const char* kOurKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd";
constexpr const char* kPeerKey = "ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CB";
constexpr int kDtmfPayloadType = 101;
constexpr size_t kMaxDatagram = 2048;

std::unique_ptr<CodecRegistry> registry;
std::vector<RegisteredCodec> codecs;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registry = CodecRegistry::withBuiltins();
    codecs = registry->allCodecs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const RegisteredCodec& codec = codecs[input.ConsumeIntegralInRange<size_t>(0, codecs.size() - 1)];
    const bool srtp = input.ConsumeBool();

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

    while (input.remaining_bytes() > 0) {
        const int step = input.ConsumeIntegralInRange<int>(0, 3);
        if (step == 3) {
            PcmBuffer frame;
            for (int turns = input.ConsumeIntegralInRange<int>(1, 4); turns > 0; --turns) {
                stream->getFrame(frame);
                if (frame.size() != 16000 / 50) std::abort();
            }
            continue;
        }
        std::vector<uint8_t> packet = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, kMaxDatagram));
        if (srtp && step == 0) peer.protect(packet);
        rtp->deliver(packet.data(), packet.size());
    }
    return 0;
}
