#pragma once
// Two media endpoints on loopback carrying one call between them: A plays
// a WAV file into its call slot, B records its call slot into a WAV file.

#include <filesystem>
#include <memory>
#include <string>

#include "sipengine/media/CallAudio.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/media/WavPlayerPort.h"
#include "sipengine/media/WavRecorderPort.h"

namespace mediatest {

std::string sessionSdp(const std::string& mediaSections);
// Leaves only the codec whose id starts with `codecPrefix` enabled.
void onlyCodec(lumoro::media::CodecRegistry& registry, const std::string& codecPrefix);

struct LoopbackCall {
    lumoro::media::MediaEndpoint a, b;
    std::unique_ptr<lumoro::media::CallAudio> callA, callB;
    std::shared_ptr<lumoro::media::WavPlayerPort> player;
    std::shared_ptr<lumoro::media::WavRecorderPort> recorder;
    int playerSlot = -1, recorderSlot = -1;
    std::string offer, answer;

    // Negotiates A → B and wires player and recorder; false with `error`.
    bool start(const std::filesystem::path& toneFile, const std::filesystem::path& recording,
               lumoro::media::CallAudioOptions optionsA, lumoro::media::CallAudioOptions optionsB,
               const std::string& codecPrefix, std::string& error);
    void stop();
};

}  // namespace mediatest
