#include "sipengine/media/MediaEndpoint.h"

#include "platform/core/Log.h"

namespace lumoro::media {

MediaEndpoint::MediaEndpoint() : codecs_(CodecRegistry::withBuiltins()) {}

MediaEndpoint::~MediaEndpoint()
{
    stop();
}

bool MediaEndpoint::start(MediaEndpointConfig config, std::string& error)
{
    stop();
    config_ = std::move(config);
    bridge_ = std::make_unique<ConferenceBridge>(config_.bridgeRate, 20);
    soundPort_ = std::make_shared<SoundDevicePort>(std::move(config_.soundDevice), config_.bridgeRate);
    soundPort_->enableProcessing(config_.echoCancel, config_.noiseSuppress);
    if (bridge_->addPort(soundPort_) != kSoundSlot) {
        error = "sound device port could not take slot 0";
        return false;
    }
    if (!soundPort_->start(error)) {
        // Calls still work without a sound card; the slot then stays silent.
        LUM_LOG_WARN("media endpoint without sound: %s", error.c_str());
        error.clear();
    }
    // The clock sleeps while nothing but the sound device is in the bridge
    // (no call, tone, recording or playback connected): an idle client wakes nobody.
    clock_ = std::make_unique<MediaClock>(20, [this] { bridge_->tick(); }, [this] { return bridge_->needsClock(); });
    MediaClock* clock = clock_.get();
    bridge_->onClockNeedChanged([clock] { clock->demandChanged(); });
    clock_->start();
    return true;
}

void MediaEndpoint::stop()
{
    if (bridge_) bridge_->onClockNeedChanged({});
    if (clock_) clock_->stop();
    clock_.reset();
    if (soundPort_) soundPort_->stop();
}

}  // namespace lumoro::media
