/*
 * Records from a sound device into a file while measuring loudness. prepareToRecord opens the file
 * and the device, record starts a 20 ms clock, and each tick writes one captured frame and adds it
 * to the level sums. The meter values are guarded by mutex_, since they are read from outside the
 * tick.
 */
#include "media/voice/VoiceCapture.h"

#include <cmath>

#include "platform/core/Log.h"

namespace lumoro {

VoiceCapture::VoiceCapture(std::unique_ptr<media::SoundDevice> device, std::filesystem::path file,
                           unsigned sampleRate)
    : device_(std::move(device)), file_(std::move(file)), sampleRate_(sampleRate), clock_(20, [this] { tick(); }) {}

VoiceCapture::~VoiceCapture() { stop(); }

bool VoiceCapture::prepareToRecord(std::string& error) {
    if (prepared_) return true;
    if (!device_) {
        error = "no sound device";
        return false;
    }
    if (!writer_.open(file_, sampleRate_, error)) return false;
    if (!device_->start(sampleRate_, error)) {
        // The file is closed but stays on disk; deleting it is left to the caller, as
        // OVAudioRecorder does.
        writer_.close();
        return false;
    }
    prepared_ = true;
    return true;
}

bool VoiceCapture::record() {
    if (!prepared_ || recording_) return recording_;
    recording_ = true;
    clock_.start();
    return true;
}

void VoiceCapture::stop() {
    if (!prepared_) return;
    recording_ = false;
    // The clock goes first, since its ticks use both the device and the writer.
    clock_.stop();
    device_->stop();
    writer_.close();
    prepared_ = false;
}

double VoiceCapture::currentTime() const { return double(written_) / double(sampleRate_); }

void VoiceCapture::tick() {
    if (!recording_) return;
    media::PcmBuffer frame;
    if (!device_->readCapture(frame) || frame.empty()) return;
    writer_.write(frame.data(), frame.size());
    written_ += frame.size();
    std::lock_guard lock(mutex_);
    if (!metering_) return;
    for (int16_t sample : frame) sumOfSquares_ += double(sample) * double(sample);
    meteredSamples_ += frame.size();
}

void VoiceCapture::setMeteringEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    metering_ = enabled;
    if (enabled) return;
    sumOfSquares_ = 0;
    meteredSamples_ = 0;
}

void VoiceCapture::updateMeters() {
    std::lock_guard lock(mutex_);
    // With no new samples the previous average stands.
    if (meteredSamples_ == 0) return;
    // Relative to a full-scale sine, whose RMS is 1/sqrt(2) of full scale.
    const double rms = std::sqrt(sumOfSquares_ / double(meteredSamples_)) / 32768.0;
    // A full-scale sine has an RMS near 0.7071, which times 1.4142 is 1, or 0 dB; half that
    // amplitude gives about -6 dB. Pure silence skips the logarithm, which has no finite value at
    // 0.
    averagePower_ = rms <= 0 ? kSilenceDb : std::max(kSilenceDb, float(20.0 * std::log10(rms * std::sqrt(2.0))));
    sumOfSquares_ = 0;
    meteredSamples_ = 0;
}

float VoiceCapture::averagePowerForChannel(int channel) const {
    std::lock_guard lock(mutex_);
    return channel == 0 ? averagePower_ : kSilenceDb;
}

}  // namespace lumoro
