#include "sipengine/media/TonePort.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

namespace lumoro::media {

TonePort::TonePort(unsigned bridgeRate, std::string name) : name_(std::move(name)), rate_(bridgeRate) {}

bool TonePort::dtmfFrequencies(char digit, unsigned& low, unsigned& high)
{
    static const char* const kKeys = "123A456B789C*0#D";
    static const unsigned kLow[] = {697, 770, 852, 941};
    static const unsigned kHigh[] = {1209, 1336, 1477, 1633};
    const char* at = digit ? std::strchr(kKeys, std::toupper(static_cast<unsigned char>(digit))) : nullptr;
    if (!at) return false;
    const int index = static_cast<int>(at - kKeys);
    low = kLow[index / 4];
    high = kHigh[index % 4];
    return true;
}

void TonePort::play(const ToneSpec& tone, bool loop)
{
    std::lock_guard lock(mutex_);
    queue_ = {tone};
    loop_ = loop;
    current_ = 0;
    position_ = 0;
}

bool TonePort::playDigits(const std::string& digits)
{
    std::vector<ToneSpec> tones;
    for (char digit : digits) {
        unsigned low = 0, high = 0;
        if (!dtmfFrequencies(digit, low, high)) return false;
        tones.push_back({low, high, 100, 50, 6000});
    }
    std::lock_guard lock(mutex_);
    queue_ = std::move(tones);
    loop_ = false;
    current_ = 0;
    position_ = 0;
    return true;
}

void TonePort::stop()
{
    std::lock_guard lock(mutex_);
    queue_.clear();
}

bool TonePort::busy() const
{
    std::lock_guard lock(mutex_);
    return current_ < queue_.size();
}

bool TonePort::getFrame(PcmBuffer& frame)
{
    std::lock_guard lock(mutex_);
    const size_t samples = rate_ / 50;
    frame.assign(samples, 0);
    if (current_ >= queue_.size()) return false;
    for (size_t i = 0; i < samples; ++i) {
        if (current_ >= queue_.size()) break;
        const ToneSpec& tone = queue_[current_];
        const uint64_t onSamples = static_cast<uint64_t>(tone.onMs) * rate_ / 1000;
        const uint64_t offSamples = static_cast<uint64_t>(tone.offMs) * rate_ / 1000;
        const bool continuous = onSamples == 0 && offSamples == 0;
        const uint64_t period = onSamples + offSamples;
        const uint64_t phase = continuous ? position_ : position_ % period;
        if (continuous || phase < onSamples) {
            const double t = static_cast<double>(position_) / rate_;
            double value = std::sin(2 * std::numbers::pi * tone.freq1 * t);
            if (tone.freq2) value = (value + std::sin(2 * std::numbers::pi * tone.freq2 * t)) / 2;
            frame[i] = static_cast<int16_t>(value * tone.amplitude);
        }
        ++position_;
        if (!continuous && position_ >= period) {
            position_ = 0;
            if (!loop_) ++current_;
        }
    }
    return true;
}

}  // namespace lumoro::media
