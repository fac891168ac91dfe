/*
 * Passes video calls through to the engine's free functions of the same names, apart from the
 * encoder hooks, which run a stored callable when one is set.
 */
#include "telephony/EngineVideoPath.h"

#include "sipengine/engine/VideoDevices.h"

namespace lumoro {

void EngineVideoPath::registerEncoderHooks() {
    if (registerHooks_) registerHooks_();
}

// The lumoro:: qualifier is needed here and below: unqualified, the name would find this member
// and call itself.
void EngineVideoPath::setVideoDevice(int index) { lumoro::setVideoDevice(index); }

int EngineVideoPath::getVideoDevice() { return lumoro::getVideoDevice(); }

void EngineVideoPath::videoSetSettings(int width, int height, int frameRate, int bitRate) {
    lumoro::videoSetSettings(width, height, frameRate, bitRate);
}

int EngineVideoPath::getVideoStarted(int callId) { return lumoro::getVideoStarted(callId); }

void EngineVideoPath::notifyScreenOrientationChanged(int callId, bool landscape) {
    lumoro::notifyScreenOrientationChanged(callId, landscape ? 1 : 0);
}

void EngineVideoPath::setPreviewNormalSize() { lumoro::setPreviewNormalSize(); }

}  // namespace lumoro
