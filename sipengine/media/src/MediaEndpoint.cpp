#include "sipengine/media/MediaEndpoint.h"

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
    // The clock sleeps while nothing but the sound device is in the bridge
    // (no call, tone, recording or playback connected): an idle client wakes
    // nobody. The device is opened when a spell of ticks begins and closed a
    // few seconds after the last ends; one that fails to open is logged and
    // the slot stays silent for that spell (calls still work without a sound
    // card), the next spell tries again.
    clock_ = std::make_unique<MediaClock>(20, [this] { bridge_->tick(); }, [this] { return bridge_->needsClock(); });
    SoundDevicePort* sound = soundPort_.get();
    clock_->setDemandHooks(
        [sound] {
            std::string failure;
            return sound->start(failure);
        },
        [sound] { sound->stop(); }, config_.soundLinger);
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
