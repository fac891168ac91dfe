#pragma once
// Generates tones into the bridge: one or two frequencies with on/off
// cadence (ring-back, busy), or DTMF digits.

#include <mutex>
#include <string>
#include <vector>

#include "sipengine/media/MediaPort.h"

namespace lumoro::media {

struct ToneSpec {
    unsigned freq1 = 0;
    unsigned freq2 = 0;  // 0 for a single frequency
    unsigned onMs = 0;   // 0 with offMs 0: continuous
    unsigned offMs = 0;
    int16_t amplitude = 8000;
};

class TonePort : public MediaPort {
public:
    explicit TonePort(unsigned bridgeRate, std::string name = "tone");

    std::string name() const override { return name_; }
    bool getFrame(PcmBuffer& frame) override;
    void putFrame(const PcmBuffer&) override {}

    void play(const ToneSpec& tone, bool loop);
    // Queues DTMF digits (0-9, *, #, A-D), each 100 ms on and 50 ms off.
    // Answers false (and plays nothing) when a character is not a digit.
    bool playDigits(const std::string& digits);
    void stop();
    bool busy() const;

    static bool dtmfFrequencies(char digit, unsigned& low, unsigned& high);

private:
    std::string name_;
    unsigned rate_;
    mutable std::mutex mutex_;
    std::vector<ToneSpec> queue_;
    bool loop_ = false;
    size_t current_ = 0;
    uint64_t position_ = 0;  // samples into the current tone
};

}  // namespace lumoro::media
