#pragma once
// Our stand-in for a platform audio recorder: it pulls 20 ms frames from a
// sound device on the media clock and writes them into a 16-bit WAV file at
// the rate asked (48 kHz mono for voice messages). Metering keeps the mean
// power of the samples since the last `updateMeters`, in dB relative to full
// scale (a full-scale sine reads 0 dB, silence -160 dB).

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "sipengine/media/MediaClock.h"
#include "sipengine/media/SoundDevice.h"
#include "sipengine/media/WavFile.h"

namespace lumoro {

class VoiceCapture {
public:
    static constexpr float kSilenceDb = -160.0f;

    VoiceCapture(std::unique_ptr<media::SoundDevice> device, std::filesystem::path file, unsigned sampleRate);
    ~VoiceCapture();
    VoiceCapture(const VoiceCapture&) = delete;
    VoiceCapture& operator=(const VoiceCapture&) = delete;

    // Opens the file and the device; false with `error` set when either fails.
    bool prepareToRecord(std::string& error);
    bool record();
    // Stops the clock and the device and completes the WAV file.
    void stop();
    bool isRecording() const { return recording_; }
    // Seconds of audio written so far.
    double currentTime() const;

    void setMeteringEnabled(bool enabled);
    // Closes the current metering period: its mean power becomes the average.
    void updateMeters();
    float averagePowerForChannel(int channel) const;

    const std::filesystem::path& file() const { return file_; }

private:
    void tick();

    std::unique_ptr<media::SoundDevice> device_;
    std::filesystem::path file_;
    unsigned sampleRate_;
    media::WavWriter writer_;
    media::MediaClock clock_;
    std::atomic<bool> recording_{false};
    bool prepared_ = false;
    mutable std::mutex mutex_;
    bool metering_ = false;
    double sumOfSquares_ = 0;
    uint64_t meteredSamples_ = 0;
    float averagePower_ = kSilenceDb;
    std::atomic<uint64_t> written_{0};
};

}  // namespace lumoro
