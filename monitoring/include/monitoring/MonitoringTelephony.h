#pragma once
// What the monitoring screens need of the telephony service: the cameras
// discovery found, the video devices (capture cameras first, then four
// devices that are not cameras), the choice of the capture camera, placing
// a call and answering one. Every operation is called on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "telephony/phoneCallCenter.h"

namespace lumoro {

class MonitoringTelephony {
public:
    virtual ~MonitoringTelephony() = default;
    virtual std::vector<CameraEntry> getAllCameraIpAddress() = 0;
    virtual int getCameraCount() = 0;
    virtual std::string getCameraName(int32_t index) = 0;
    virtual void setVideoDevice(int32_t index) = 0;
    // The call's id, -1 when it could not be placed.
    virtual int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor) = 0;
    virtual void answerCall(int32_t callId, int32_t responseCode, bool hasVideo) = 0;
};

// The screens' telephony on the shared telephony service.
class CallCenterMonitoring final : public MonitoringTelephony {
public:
    explicit CallCenterMonitoring(phoneCallCenter& center) : center_(center) {}
    std::vector<CameraEntry> getAllCameraIpAddress() override { return center_.getAllCameraIpAddress(); }
    int getCameraCount() override { return center_.getCameraCount(); }
    std::string getCameraName(int32_t index) override { return center_.getCameraName(index); }
    void setVideoDevice(int32_t index) override { center_.setVideoDevice(index); }
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor) override
    {
        return center_.call(number, hasVideo, hasHeader, hasMonitor);
    }
    void answerCall(int32_t callId, int32_t responseCode, bool hasVideo) override
    {
        center_.answerCall(callId, responseCode, hasVideo);
    }

private:
    phoneCallCenter& center_;
};

}  // namespace lumoro
