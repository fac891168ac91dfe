#pragma once
// The output unit over a sound device of the media core: on the media
// clock it asks the render callback for one 20 ms frame and hands it to the
// device's playback side. By default the device is PortAudio's output, or,
// when the setting "voice.playbackFile" names a file, a WAV file written
// with what is played.

#include <memory>

#include "media/voice/AudioOutputUnit.h"
#include "sipengine/media/MediaClock.h"
#include "sipengine/media/SoundDevice.h"

namespace lumoro {

class SoundDeviceOutputUnit : public AudioOutputUnit {
public:
    static constexpr const char* kPlaybackFileKey = "voice.playbackFile";

    explicit SoundDeviceOutputUnit(std::unique_ptr<media::SoundDevice> device);
    ~SoundDeviceOutputUnit() override;
    static std::unique_ptr<media::SoundDevice> defaultDevice();

    int enableOutput() override { return 0; }
    int setStreamFormat(unsigned sampleRate, unsigned channels, unsigned bitsPerSample) override;
    int setRenderCallback(AudioRenderCallback callback, void* context) override;
    int initialize() override;
    int start() override;
    int stop() override;

private:
    void tick();

    std::unique_ptr<media::SoundDevice> device_;
    media::MediaClock clock_;
    AudioRenderCallback callback_ = nullptr;
    void* context_ = nullptr;
    unsigned sampleRate_ = 48000;
    bool deviceStarted_ = false;
    media::PcmBuffer frame_;
};

}  // namespace lumoro
