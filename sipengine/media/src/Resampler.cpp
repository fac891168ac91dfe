#include "sipengine/media/Resampler.h"

#include <speex/speex_resampler.h>

namespace lumoro::media {

Resampler::Resampler(unsigned inRate, unsigned outRate) : inRate_(inRate), outRate_(outRate)
{
    if (inRate_ != outRate_) {
        int error = 0;
        state_ = speex_resampler_init(1, inRate_, outRate_, 5, &error);
        if (state_) speex_resampler_skip_zeros(state_);
    }
}

Resampler::~Resampler()
{
    if (state_) speex_resampler_destroy(state_);
}

std::vector<int16_t> Resampler::process(const int16_t* in, size_t count)
{
    if (!state_) return std::vector<int16_t>(in, in + count);
    const size_t wanted = count * outRate_ / inRate_;
    std::vector<int16_t> out(wanted, 0);
    spx_uint32_t inLen = static_cast<spx_uint32_t>(count);
    spx_uint32_t outLen = static_cast<spx_uint32_t>(wanted);
    speex_resampler_process_int(state_, 0, in, &inLen, out.data(), &outLen);
    // The filter delay can leave the first frame a few samples short; the
    // caller wants whole frames, so the tail stays zero-filled.
    return out;
}

}  // namespace lumoro::media
