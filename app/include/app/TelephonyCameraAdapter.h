#pragma once
// The local camera preview on the telephony service's camera discovery and
// the engine's RTSP camera slots.

#include "app/neighbours/LocalCameraPreview.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

class TelephonyCameraAdapter final : public LocalCameraPreview {
public:
    explicit TelephonyCameraAdapter(phoneCallCenter& center) : center_(center) {}

    int getOnvifPreviewStatus() override { return center_.getOnvifPreviewStatus(); }
    std::vector<std::string> getAllCameraIpAddress() override;
    void startOnvifPreview(const std::string& urls) override { center_.startOnvifPreview(urls); }
    void stopOnvifPreview() override { center_.stopOnvifPreview(); }
    void resetRtspCamera() override;

private:
    phoneCallCenter& center_;
};

}  // namespace lumoro
