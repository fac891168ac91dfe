/*
 * Forwards each control request straight to one phoneCallCenter on the caller's thread, with no
 * queueing or locking, so callers must already be on the main thread as the service requires.
 */
#pragma once
// The telephony service as the loopback control interface sees it.

#include <memory>

#include "service/control/ControlTelephony.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

class TelephonyControlAdapter final : public ControlTelephony {
public:
    explicit TelephonyControlAdapter(phoneCallCenter& center) : center_(center) {}

    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor) override {
        // No RetryReport is passed, so a retry's call id never reaches the control side.
        return center_.call(number, hasVideo, hasHeader, hasMonitor);
    }
    int32_t callConference(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                           const std::string& conferenceNumber) override {
        // The string in fifth place selects the conference overload rather than the RetryReport
        // one.
        return center_.call(number, hasVideo, hasHeader, hasMonitor, conferenceNumber);
    }
    void videoSetSettings(int width, int height, int frameRate, int bitRate) override {
        center_.videoSetSettings(width, height, frameRate, bitRate);
    }
    void awaitSetUp() override { center_.awaitSetUp(); }
    void setUpWithSipInfo(const plat::Value& sipInfo, const std::vector<lumMobileCodec>& codecs) override {
        center_.setUpWithSipInfo(sipInfo, codecs);
    }
    void getOfflineMessage() override { center_.getOfflineMessage(); }
    void sendMsgToPhone(const std::string& number, const std::string& localUuid, const std::string& remoteUuid,
                        const std::string& message, int32_t messageType) override {
        // The returned record is dropped, so the caller gets no sign when the agent is not set up.
        center_.sendMsgToPhone(number, localUuid, remoteUuid, message, messageType);
    }

private:
    // Not owned; the service must outlive this adapter.
    phoneCallCenter& center_;
};

}  // namespace lumoro
