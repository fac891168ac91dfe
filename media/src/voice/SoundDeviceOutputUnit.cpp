/*
 * Drives a pull-style audio callback from a 20 ms clock and writes each frame it produces to a
 * sound device. The format and the callback are set first, then initialize opens the device and
 * sizes the frame, and start runs the clock. Calls return 0 on success and -1 on failure.
 */
#include "media/voice/SoundDeviceOutputUnit.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/media/FileSoundDevice.h"
#include "sipengine/media/PortAudioDevice.h"

namespace lumoro {

namespace {
std::mutex factoryMutex;
AudioOutputUnit::Factory& currentFactory() {
    static AudioOutputUnit::Factory factory;
    return factory;
}
}  // namespace

void AudioOutputUnit::setFactory(Factory factory) {
    std::lock_guard lock(factoryMutex);
    currentFactory() = std::move(factory);
}

std::unique_ptr<AudioOutputUnit> AudioOutputUnit::make() {
    Factory factory;
    {
        std::lock_guard lock(factoryMutex);
        // Copied under the lock and called outside it, so a factory may itself call setFactory
        // without a deadlock.
        factory = currentFactory();
    }
    if (factory) return factory();
    return std::make_unique<SoundDeviceOutputUnit>(SoundDeviceOutputUnit::defaultDevice());
}

SoundDeviceOutputUnit::SoundDeviceOutputUnit(std::unique_ptr<media::SoundDevice> device)
    : device_(std::move(device)), clock_(20, [this] { tick(); }) {}

SoundDeviceOutputUnit::~SoundDeviceOutputUnit() { stop(); }

std::unique_ptr<media::SoundDevice> SoundDeviceOutputUnit::defaultDevice() {
    const std::string file = plat::UserDefaults::standard().string(kPlaybackFileKey);
    // A playback file named in the user defaults takes the place of the real sound output.
    if (!file.empty()) return std::make_unique<media::FileSoundDevice>("", file);
    return std::make_unique<media::PortAudioDevice>();
}

int SoundDeviceOutputUnit::setStreamFormat(unsigned sampleRate, unsigned channels, unsigned bitsPerSample) {
    // tick passes on one buffer of 16-bit mono samples, so other layouts are refused.
    if (channels != 1 || bitsPerSample != 16 || sampleRate == 0) return -1;
    sampleRate_ = sampleRate;
    return 0;
}

int SoundDeviceOutputUnit::setRenderCallback(AudioRenderCallback callback, void* context) {
    callback_ = callback;
    context_ = context;
    return 0;
}

int SoundDeviceOutputUnit::initialize() {
    if (!device_) return -1;
    std::string error;
    if (!device_->start(sampleRate_, error)) {
        LUM_LOG_ERROR("the sound output cannot play: %s", error.c_str());
        return -1;
    }
    deviceStarted_ = true;
    // One fiftieth of a second matches the clock period: 48000 / 50 is 960 samples, or 1920 bytes
    // per tick.
    frame_.assign(sampleRate_ / 50, 0);
    return 0;
}

int SoundDeviceOutputUnit::start() {
    // tick calls callback_ unchecked, so the clock must not start without one.
    if (!deviceStarted_ || !callback_) return -1;
    clock_.start();
    return 0;
}

int SoundDeviceOutputUnit::stop() {
    // The clock stops before the device it writes to. A second call skips the device, and starting
    // again requires initialize first.
    clock_.stop();
    if (deviceStarted_) device_->stop();
    deviceStarted_ = false;
    return 0;
}

void SoundDeviceOutputUnit::tick() {
    AudioBufferList list;
    list.count = 1;
    list.buffers[0].channels = 1;
    list.buffers[0].byteSize = uint32_t(frame_.size() * sizeof(int16_t));
    list.buffers[0].data = frame_.data();
    uint32_t flags = 0;
    callback_(context_, &flags, nullptr, 0, uint32_t(frame_.size()), &list);
    device_->writePlayback(frame_);
}

}  // namespace lumoro
