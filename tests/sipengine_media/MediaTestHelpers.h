#pragma once
// Small helpers shared by the media tests.

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/media/AudioFrame.h"
#include "testsupport/ChildProcess.h"

namespace mediatest {

inline lumoro::media::PcmBuffer sine(unsigned rate, unsigned freq, size_t samples, double amplitude = 10000, size_t offset = 0)
{
    lumoro::media::PcmBuffer out(samples);
    for (size_t i = 0; i < samples; ++i) {
        out[i] = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * freq * double(i + offset) / rate));
    }
    return out;
}

// Dominant frequency by counting zero crossings (good enough for one tone).
inline double zeroCrossingFrequency(const lumoro::media::PcmBuffer& samples, unsigned rate)
{
    size_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    return samples.empty() ? 0 : crossings * rate / (2.0 * samples.size());
}

inline std::vector<uint8_t> bytesOf(const lumoro::media::PcmBuffer& pcm)
{
    auto* p = reinterpret_cast<const uint8_t*>(pcm.data());
    return {p, p + pcm.size() * 2};
}

inline lumoro::media::PcmBuffer samplesOf(const std::vector<uint8_t>& bytes)
{
    lumoro::media::PcmBuffer out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// What `sox <file> -n stat` says: "Rough frequency" and the RMS amplitude in dBFS.
struct SoxStat {
    bool ok = false;
    double roughFrequency = 0;
    double rmsDbfs = -200;
    double maxAmplitude = 0;
    std::string output;
};
// Polls `condition` until it holds; false when it has not after `seconds`.
template <class Condition>
bool waitUntil(Condition condition, double seconds = 20)
{
    return testsupport::waitFor(std::function<bool()>(std::move(condition)), seconds);
}

// Waits until `recorder` has written `seconds` of audio at `rate` (it is
// clocked by its bridge, which a loaded machine runs late): false when it
// has not after `bound` seconds.
template <class Recorder>
bool waitForRecorded(const Recorder& recorder, double seconds, unsigned rate = 16000, double bound = 30)
{
    const auto wanted = static_cast<uint64_t>(seconds * rate);
    return waitUntil([&] { return static_cast<uint64_t>(recorder.samplesWritten()) >= wanted; }, bound);
}

SoxStat soxStat(const std::filesystem::path& file, double trimStart = 0, double trimLength = 0);
bool soxGenerateTone(const std::filesystem::path& file, unsigned rate, unsigned freq, double seconds, double gainDb = -6);

}  // namespace mediatest
