#pragma once
// The video path over the SIP engine's video devices: the capture camera
// that later calls and the running call's new video lines take, the video
// settings, whether a call's video has started, orientation notices and the
// preview size. The hardware encoder's hooks belong to the conference video
// engine, which the application installs; the path registers them through
// the function it is given, once, when the service takes it.

#include <functional>

#include "telephony/CallVideoPath.h"

namespace lumoro {

class EngineVideoPath final : public CallVideoPath {
public:
    explicit EngineVideoPath(std::function<void()> registerHooks) : registerHooks_(std::move(registerHooks)) {}

    void registerEncoderHooks() override;
    void setVideoDevice(int index) override;
    int getVideoDevice() override;
    void videoSetSettings(int width, int height, int frameRate, int bitRate) override;
    int getVideoStarted(int callId) override;
    void notifyScreenOrientationChanged(int callId, bool landscape) override;
    void setPreviewNormalSize() override;

private:
    std::function<void()> registerHooks_;
};

}  // namespace lumoro
