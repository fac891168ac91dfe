#pragma once
// The machine's sound card through PortAudio (ALSA or PulseAudio below).
// PortAudio's callback thread and the media clock meet in two small rings;
// when one side runs ahead the oldest audio is dropped rather than letting
// the delay grow.

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "sipengine/media/SoundDevice.h"

namespace lumoro::media {

class PortAudioDevice : public SoundDevice {
public:
    // -1 picks the system's default device for that direction.
    PortAudioDevice(int captureIndex = -1, int playbackIndex = -1);
    ~PortAudioDevice() override;

    // Lists devices (PortAudio is up for the listing only); empty without sound.
    static std::vector<SoundDeviceInfo> devices();

    std::string name() const override { return "portaudio"; }
    bool start(unsigned sampleRate, std::string& error) override;
    void stop() override;
    bool readCapture(PcmBuffer& frame) override;
    void writePlayback(const PcmBuffer& frame) override;

    // Called on PortAudio's thread.
    void onAudio(const int16_t* input, int16_t* output, unsigned long frames);

private:
    int captureIndex_;
    int playbackIndex_;
    unsigned rate_ = 16000;
    std::shared_ptr<void> portAudio_;  // held while the stream is open
    void* stream_ = nullptr;
    std::mutex mutex_;
    std::deque<int16_t> captured_;
    std::deque<int16_t> toPlay_;
};

}  // namespace lumoro::media
