#pragma once
// The video side the telephony service passes through to: the camera
// choice, the video settings, the preview size, orientation notices and the
// hardware-encoding bridge. The video path is built beside the engine; until
// one is installed (phoneCallCenter::setVideoPath) these operations are
// refused with a log line and answer their failure values. Desktop share,
// cameras and conference media go to the engine itself.

namespace lumoro {

class CallVideoPath {
public:
    virtual ~CallVideoPath() = default;

    // Called once when the service takes the path: registers the
    // hardware-encoder hooks with the video engine.
    virtual void registerEncoderHooks() = 0;

    virtual void setVideoDevice(int index) = 0;
    virtual int getVideoDevice() = 0;
    virtual void videoSetSettings(int width, int height, int frameRate, int bitRate) = 0;
    virtual int getVideoStarted(int callId) = 0;
    virtual void notifyScreenOrientationChanged(int callId, bool landscape) = 0;
    virtual void setPreviewNormalSize() = 0;
};

}  // namespace lumoro
