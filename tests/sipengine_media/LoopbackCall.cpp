/*
 * Sets up and tears down a one-way call between two endpoints in the same process. start() carries
 * the SDP across by hand: A's offer shapes B's answer, and both calls are updated with the pair
 * before the player and recorder are wired to the bridges.
 */
#include "LoopbackCall.h"

using namespace lumoro::media;

namespace mediatest {

std::string sessionSdp(const std::string& mediaSections)
{
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n" + mediaSections;
}

void onlyCodec(CodecRegistry& registry, const std::string& codecPrefix)
{
    // The zero comes before the 200; in reverse order it would switch the chosen codec off again.
    registry.setPriority("", 0);
    registry.setPriority(codecPrefix, 200);
}

bool LoopbackCall::start(const std::filesystem::path& toneFile, const std::filesystem::path& recording,
                         CallAudioOptions optionsA, CallAudioOptions optionsB, const std::string& codecPrefix,
                         std::string& error)
{
    if (!a.start({}, error) || !b.start({}, error)) return false;
    // Restricting A is enough, since B answers from what the offer lists. It has to happen before
    // the offer is built.
    onlyCodec(a.codecs(), codecPrefix);
    callA = std::make_unique<CallAudio>(a, std::move(optionsA));
    callB = std::make_unique<CallAudio>(b, std::move(optionsB));
    if (!callA->open(error) || !callB->open(error)) return false;
    int status = 0;
    offer = sessionSdp(callA->localSection("", "sendrecv", status));
    if (status) return error = "offer failed", false;
    answer = sessionSdp(callB->localSection(offer, "sendrecv", status));
    if (status) return error = "answer failed: " + std::to_string(status), false;
    // Each side passes its own description first and the peer's second.
    if (!callB->update(answer, offer, false, error) || !callA->update(offer, answer, true, error)) return false;
    player = WavPlayerPort::open(toneFile, a.bridge().sampleRate(), true, error);
    recorder = WavRecorderPort::create(recording, b.bridge().sampleRate(), error);
    if (!player || !recorder) return false;
    playerSlot = a.bridge().addPort(player);
    recorderSlot = b.bridge().addPort(recorder);
    a.bridge().connect(playerSlot, callA->slot());
    b.bridge().connect(callB->slot(), recorderSlot);
    return true;
}

void LoopbackCall::stop()
{
    // The pointers are null if start() failed early, so stop() can follow a partial start.
    if (recorder) recorder->close();
    if (callA) callA->close();
    if (callB) callB->close();
    a.stop();
    b.stop();
}

}  // namespace mediatest
