#pragma once
// Slot 0 of the bridge: what it sends is the microphone, what it receives
// goes to the speaker. Echo cancelling sits between the two when enabled.

#include <functional>
#include <memory>
#include <mutex>

#include "sipengine/media/EchoCanceller.h"
#include "sipengine/media/MediaPort.h"
#include "sipengine/media/SoundDevice.h"

namespace lumoro::media {

class SoundDevicePort : public MediaPort {
public:
    SoundDevicePort(std::unique_ptr<SoundDevice> device, unsigned bridgeRate);
    ~SoundDevicePort() override;

    std::string name() const override;
    bool start(std::string& error);
    void stop();
    void enableProcessing(bool echoCancel, bool noiseSuppress);
    // Hooks seen by the data taps: captured frames after processing, and
    // playback frames before they reach the device.
    using Hook = std::function<void(const int16_t* samples, size_t bytes, uint64_t timestamp)>;
    void setHooks(Hook capture, Hook playback);

    bool getFrame(PcmBuffer& frame) override;
    void putFrame(const PcmBuffer& frame) override;

private:
    std::unique_ptr<SoundDevice> device_;
    unsigned rate_;
    std::mutex mutex_;
    std::unique_ptr<EchoCanceller> processing_;
    Hook captureHook_;
    Hook playbackHook_;
    uint64_t timestamp_ = 0;
    bool started_ = false;
};

}  // namespace lumoro::media
