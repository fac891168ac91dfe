#pragma once
// What the control interface needs of the telephony service: placing calls,
// the capture settings of a meeting call, starting the SIP engine with the
// provisioned account, fetching offline messages and sending the login
// notice. Every operation is called on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "store/lumMobileCodec.h"

namespace lumoro {

class ControlTelephony {
public:
    static constexpr int32_t kCallFailed = -1;

    virtual ~ControlTelephony() = default;

    // Places an outgoing call; the call id, or kCallFailed when it did not start.
    virtual int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor) = 0;
    // Places a call into a conference number; the call id or kCallFailed.
    virtual int32_t callConference(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                                   const std::string& conferenceNumber) = 0;
    virtual void videoSetSettings(int width, int height, int frameRate, int bitRate) = 0;
    // The provisioning is in hand and setUpWithSipInfo follows: keep-alive
    // checks meanwhile fetch none of their own.
    virtual void awaitSetUp() {}
    // Starts the SIP engine with the provisioning reply and the codec list.
    virtual void setUpWithSipInfo(const plat::Value& sipInfo, const std::vector<lumMobileCodec>& codecs) = 0;
    virtual void getOfflineMessage() = 0;
    virtual void sendMsgToPhone(const std::string& number, const std::string& localUuid,
                                const std::string& remoteUuid, const std::string& message, int32_t messageType) = 0;
};

}  // namespace lumoro
