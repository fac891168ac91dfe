#pragma once
// A capture and playback device as the sound-device port sees it. Devices
// work in 20 ms mono frames at the rate they were opened with.

#include <string>
#include <vector>

#include "sipengine/media/AudioFrame.h"

namespace lumoro::media {

struct SoundDeviceInfo {
    int index = -1;
    std::string name;
    int inputChannels = 0;
    int outputChannels = 0;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual std::string name() const = 0;
    virtual bool start(unsigned sampleRate, std::string& error) = 0;
    virtual void stop() = 0;
    // One captured frame; false when none is ready (the port plays silence).
    virtual bool readCapture(PcmBuffer& frame) = 0;
    virtual void writePlayback(const PcmBuffer& frame) = 0;
};

// Captures silence and drops what it is given: for machines without sound.
class NullSoundDevice : public SoundDevice {
public:
    std::string name() const override { return "null"; }
    bool start(unsigned sampleRate, std::string&) override
    {
        rate_ = sampleRate;
        return true;
    }
    void stop() override {}
    bool readCapture(PcmBuffer& frame) override
    {
        frame.assign(rate_ / 50, 0);
        return true;
    }
    void writePlayback(const PcmBuffer&) override {}

private:
    unsigned rate_ = 16000;
};

}  // namespace lumoro::media
