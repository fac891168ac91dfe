/*
 * Connects a sound device to a bridge that works in 20 ms frames, adding optional echo and noise
 * processing and hooks. getFrame() takes captured sound, putFrame() passes sound on for playback,
 * and both run under mutex_, hooks included, so a slow hook holds up the other direction and
 * stop().
 */
#include "sipengine/media/SoundDevicePort.h"

#include "platform/core/Log.h"
#include "sipengine/media/AudioStreamControls.h"

namespace lumoro::media {

// Without a device a NullSoundDevice stands in, so device_ needs no null test elsewhere.
SoundDevicePort::SoundDevicePort(std::unique_ptr<SoundDevice> device, unsigned bridgeRate)
    : device_(device ? std::move(device) : std::make_unique<NullSoundDevice>()), rate_(bridgeRate)
{
}

SoundDevicePort::~SoundDevicePort()
{
    stop();
}

std::string SoundDevicePort::name() const
{
    return "sound device (" + device_->name() + ")";
}

bool SoundDevicePort::start(std::string& error)
{
    std::lock_guard lock(mutex_);
    if (started_) return true;
    started_ = device_->start(rate_, error);
    if (!started_) LUM_LOG_ERROR("sound device %s: %s", device_->name().c_str(), error.c_str());
    return started_;
}

void SoundDevicePort::stop()
{
    std::lock_guard lock(mutex_);
    if (started_) device_->stop();
    started_ = false;
}

void SoundDevicePort::enableProcessing(bool echoCancel, bool noiseSuppress)
{
    std::lock_guard lock(mutex_);
    // Dropped first, so asking for neither turns processing off.
    processing_.reset();
    if (echoCancel || noiseSuppress) {
        processing_ = EchoCanceller::create(rate_, echoCancel, noiseSuppress);
        if (!processing_) LUM_LOG_ERROR("echo cancelling unavailable at %u Hz", rate_);
    }
}

void SoundDevicePort::setHooks(Hook capture, Hook playback)
{
    std::lock_guard lock(mutex_);
    captureHook_ = std::move(capture);
    playbackHook_ = std::move(playback);
}

bool SoundDevicePort::getFrame(PcmBuffer& frame)
{
    std::lock_guard lock(mutex_);
    if (!started_ || !device_->readCapture(frame)) return false;
    frame.resize(rate_ / 50, 0);
    // Processing comes before the hooks, which therefore get the processed sound; their byte count
    // is two per sample, 320 for a frame at 8000 Hz.
    if (processing_) processing_->processCapture(frame);
    if (captureHook_) captureHook_(frame.data(), frame.size() * 2, timestamp_);
    if (auto hook = processCaptureHook()) hook(frame.data(), frame.size() * 2, timestamp_);
    return true;
}

void SoundDevicePort::putFrame(const PcmBuffer& frame)
{
    std::lock_guard lock(mutex_);
    // Advances even while the device is stopped; the capture hooks use this same clock.
    timestamp_ += frame.size();
    if (!started_) return;
    if (playbackHook_) playbackHook_(frame.data(), frame.size() * 2, timestamp_);
    if (auto hook = processPlaybackHook()) hook(frame.data(), frame.size() * 2, timestamp_);
    if (processing_) processing_->analyzePlayback(frame);
    device_->writePlayback(frame);
}

}  // namespace lumoro::media
