#pragma once
// Echo cancelling and noise suppression for the sound-device path. Frames
// are 20 ms mono; the processing library works on 10 ms halves.

#include <memory>

#include "sipengine/media/AudioFrame.h"

namespace lumoro::media {

class EchoCanceller {
public:
    // Answers null when the processing library cannot start at this rate.
    static std::unique_ptr<EchoCanceller> create(unsigned sampleRate, bool echoCancel, bool noiseSuppress);
    ~EchoCanceller();

    // The frame about to be played (the echo reference).
    void analyzePlayback(const PcmBuffer& frame);
    // Cleans one captured frame in place.
    void processCapture(PcmBuffer& frame);
    void setDelayMs(int delayMs) { delayMs_ = delayMs; }

private:
    struct Impl;
    explicit EchoCanceller(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    int delayMs_ = 40;
};

}  // namespace lumoro::media
