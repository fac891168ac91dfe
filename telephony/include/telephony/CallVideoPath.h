#pragma once
// The video side the telephony service passes through to: conference video,
// desktop share, cameras and previews, and the hardware-encoding bridge. The
// video path is built beside the engine; until one is installed
// (phoneCallCenter::setVideoPath) these operations are refused with a log
// line and answer their failure values.

#include <cstdint>
#include <optional>
#include <string>

namespace lumoro {

class CallVideoPath {
public:
    virtual ~CallVideoPath() = default;

    // Called once when the service takes the path: registers the
    // hardware-encoder hooks with the video engine.
    virtual void registerEncoderHooks() = 0;

    virtual int startDesktopShare(int callId) = 0;
    virtual int stopDesktopShare(int callId) = 0;
    virtual int setDesktopImage(int callId, int pixelType, const uint8_t* pixels, unsigned stride, unsigned width,
                                unsigned height) = 0;
    virtual void requestShowMainScreen(int callId) = 0;
    virtual void requestShowDesktopShare(int callId) = 0;
    virtual void sendSwitchUpstreamRequest(int callId, const std::string& descType) = 0;
    virtual void sendCallActionCommand(int callId, int action, int param, const std::string& target) = 0;
    virtual void startOnvifVideoStream(int callId, const std::string& url) = 0;
    virtual int getOnvifDeviceCount() = 0;
    virtual std::optional<std::string> getOnvifDeviceInfo(int index) = 0;
    virtual int startOnvif() = 0;
    virtual void stopOnvif() = 0;
    virtual void startOnvifPreview(const std::string& urls) = 0;
    virtual void stopOnvifPreview() = 0;
    virtual int getOnvifPreviewStatus() = 0;
    virtual void setVideoDevice(int index) = 0;
    virtual int getVideoDevice() = 0;
    virtual void videoSetSettings(int width, int height, int frameRate, int bitRate) = 0;
    virtual int getSpeakerScreenIndex(int callId) = 0;
    virtual void fixSpeakerScreen(int callId, int index) = 0;
    virtual void muteUnmuteMultiPartyCaller(int party, bool isMyself, bool isMute) = 0;
    virtual int getVideoStarted(int callId) = 0;
    virtual void notifyScreenOrientationChanged(int callId, bool landscape) = 0;
    virtual void setPreviewNormalSize() = 0;
};

}  // namespace lumoro
