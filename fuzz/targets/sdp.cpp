// An SDP body from a peer, read the ways a call reads it: the stack's view
// of the media lines, the answer of the signalling-only media handler and
// its media update, and the media core's audio section, codec choice and
// Opus rewrite.
#include <cstdint>
#include <memory>
#include <string>

#include "sipengine/media/AudioSdp.h"
#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/OpusSdpRewriter.h"
#include "sipengine/stack/CallMediaHandler.h"
#include "sipengine/stack/SdpText.h"

namespace {

std::unique_ptr<lumoro::media::CodecRegistry> registry;
std::unique_ptr<lumoro::stack::CallMediaHandler> handler;

void readLines(const lumoro::stack::SdpText& sdp) {
    sdp.sessionAttribute("ice-ufrag");
    sdp.countOf("audio");
    sdp.countOf("video");
    for (const auto& line : sdp.media) {
        line.direction();
        line.attribute("content");
        line.attribute("crypto");
        sdp.usesIce(line);
        for (const auto& format : line.formats) line.encodingOf(format);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registry = lumoro::media::CodecRegistry::withBuiltins();
    handler = lumoro::stack::makeSignallingOnlyMediaHandler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);

    const auto offer = lumoro::stack::SdpText::parse(body);
    readLines(offer);
    lumoro::stack::MediaRequest request;
    request.callId = 1;
    request.purpose = lumoro::stack::SdpPurpose::InitialAnswer;
    request.localAddress = "127.0.0.1";
    request.remoteSdp = body;
    request.remoteOffer = &offer;
    request.audioIce = !offer.media.empty() && offer.usesIce(offer.media.front());
    const auto answer = handler->localMedia(request);
    if (answer.status == 0) handler->mediaUpdate(1, answer.text, body, true);
    handler->mediaStop(1);

    if (auto section = lumoro::media::parseAudioSection(body)) {
        lumoro::media::chooseCodec(*registry, *section);
        lumoro::media::parseAudioSection(lumoro::media::writeAudioSection(*section));
    }
    lumoro::media::audioOffersIce(body);
    std::string rewritten = body;
    lumoro::media::OpusSdpRewriter(16000).rewriteIncoming("application/sdp", rewritten);
    return 0;
}
