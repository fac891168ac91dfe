#pragma once
// The media core of one user agent: the codec registry, the conference
// bridge with the sound device in slot 0, and the media clock that drives
// the bridge every 20 ms while the bridge needs it (see ConferenceBridge::needsClock).
// The sound device is open only then and for a few seconds after.

#include <chrono>
#include <memory>
#include <string>

#include "sipengine/media/CodecRegistry.h"
#include "sipengine/media/ConferenceBridge.h"
#include "sipengine/media/MediaClock.h"
#include "sipengine/media/SoundDevicePort.h"

namespace lumoro::media {

struct MediaEndpointConfig {
    unsigned bridgeRate = 16000;
    // Null: a null device (no sound card needed).
    std::unique_ptr<SoundDevice> soundDevice;
    // How long the device stays open after the last need for it ended.
    std::chrono::milliseconds soundLinger{3000};
    bool echoCancel = false;
    bool noiseSuppress = false;
    std::string rtpHost = "127.0.0.1";
    uint16_t rtpPortMin = 0;  // 0: any free port pair
    uint16_t rtpPortMax = 0;
};

class MediaEndpoint {
public:
    static constexpr int kSoundSlot = 0;

    MediaEndpoint();
    ~MediaEndpoint();
    MediaEndpoint(const MediaEndpoint&) = delete;
    MediaEndpoint& operator=(const MediaEndpoint&) = delete;

    bool start(MediaEndpointConfig config, std::string& error);
    void stop();
    bool running() const { return clock_ && clock_->running(); }

    ConferenceBridge& bridge() { return *bridge_; }
    CodecRegistry& codecs() { return *codecs_; }
    SoundDevicePort& soundPort() { return *soundPort_; }
    const MediaEndpointConfig& config() const { return config_; }
    uint64_t clockTicks() const { return clock_ ? clock_->ticks() : 0; }
    bool clockAsleep() const { return clock_ && clock_->asleep(); }

private:
    MediaEndpointConfig config_;
    std::unique_ptr<CodecRegistry> codecs_;
    std::unique_ptr<ConferenceBridge> bridge_;
    std::shared_ptr<SoundDevicePort> soundPort_;
    std::unique_ptr<MediaClock> clock_;
};

}  // namespace lumoro::media
