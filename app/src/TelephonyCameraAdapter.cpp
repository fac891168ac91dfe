/*
 * Lets the telephony service answer for cameras by reducing its camera entries to their URLs and
 * forwarding the RTSP reset.
 */
#include "app/TelephonyCameraAdapter.h"

#include "sipengine/engine/RtspCameras.h"

namespace lumoro {

std::vector<std::string> TelephonyCameraAdapter::getAllCameraIpAddress() {
    std::vector<std::string> urls;
    for (const CameraEntry& entry : center_.getAllCameraIpAddress()) urls.push_back(entry.url);
    return urls;
}

void TelephonyCameraAdapter::resetRtspCamera() { reset_rtsp_camera(); }

}  // namespace lumoro
