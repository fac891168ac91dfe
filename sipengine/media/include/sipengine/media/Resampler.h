#pragma once
// Mono 16-bit sample-rate conversion (speexdsp underneath). Equal rates pass
// the samples through untouched.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SpeexResamplerState_;

namespace lumoro::media {

class Resampler {
public:
    Resampler(unsigned inRate, unsigned outRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Converts `in` and answers exactly in.size() * outRate / inRate samples.
    std::vector<int16_t> process(const int16_t* in, size_t count);
    unsigned inRate() const { return inRate_; }
    unsigned outRate() const { return outRate_; }

private:
    unsigned inRate_;
    unsigned outRate_;
    SpeexResamplerState_* state_ = nullptr;
};

}  // namespace lumoro::media
