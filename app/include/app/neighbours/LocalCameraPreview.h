#pragma once
// What the toolbar's local-camera button needs of the telephony service and
// the engine: the preview's state, the cameras discovery found (their stream
// addresses, in discovery order), starting the preview on a list of
// addresses, stopping it and resetting the engine's RTSP camera slots.
// Every operation is called on the main thread.

#include <string>
#include <vector>

namespace lumoro {

class LocalCameraPreview {
public:
    virtual ~LocalCameraPreview() = default;
    // 1 from an accepted preview start until its stop has completed, else 0.
    virtual int getOnvifPreviewStatus() = 0;
    virtual std::vector<std::string> getAllCameraIpAddress() = 0;
    // `urls`: the addresses joined by ",".
    virtual void startOnvifPreview(const std::string& urls) = 0;
    virtual void stopOnvifPreview() = 0;
    virtual void resetRtspCamera() = 0;
};

}  // namespace lumoro
