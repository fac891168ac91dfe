#pragma once
// The monitoring screens' telephony as a test drives it: discovered camera
// entries, a list of video devices, and a record of every camera choice,
// call and answer, in order.

#include <string>
#include <vector>

#include "monitoring/MonitoringTelephony.h"

namespace monitoringtest {

class CameraTelephony : public lumoro::MonitoringTelephony {
public:
    std::vector<lumoro::CameraEntry> entries;
    std::vector<std::string> devices;
    std::vector<std::string> events;
    int32_t nextCallId = 7;

    static std::vector<lumoro::CameraEntry> cameras(int count)
    {
        std::vector<lumoro::CameraEntry> made;
        for (int i = 0; i < count; ++i)
            made.push_back({std::to_string(i), "main profile", "Profile_" + std::to_string(i),
                            "rtsp://127.0.0.1:" + std::to_string(8554 + i) + "/stream"});
        return made;
    }

    std::vector<lumoro::CameraEntry> getAllCameraIpAddress() override { return entries; }
    int getCameraCount() override { return int(devices.size()); }
    std::string getCameraName(int32_t index) override
    {
        return index >= 0 && size_t(index) < devices.size() ? devices[size_t(index)] : std::string();
    }
    void setVideoDevice(int32_t index) override { events.push_back("device " + std::to_string(index)); }
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor) override
    {
        events.push_back("call " + number + (hasVideo ? " video" : "") + (hasHeader ? " header" : "") +
                         (hasMonitor ? " monitor" : ""));
        return nextCallId;
    }
    void answerCall(int32_t callId, int32_t responseCode, bool hasVideo) override
    {
        events.push_back("answer " + std::to_string(callId) + " " + std::to_string(responseCode) +
                         (hasVideo ? " video" : ""));
    }
};

}  // namespace monitoringtest
