#pragma once
// The telephony service until it joins: it places no call and sets up no SIP
// user agent, so the keep-alive check answers false, and it says so in the
// log; the logout's steps find nothing to tear down.

#include "app/neighbours/ShellTelephony.h"

namespace lumoro {

class StandInTelephony : public ShellTelephony {
public:
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor) override;
    int32_t callConference(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                           const std::string& conferenceNumber) override;
    void videoSetSettings(int width, int height, int frameRate, int bitRate) override;
    void setUpWithSipInfo(const plat::Value& sipInfo, const std::vector<lumMobileCodec>& codecs) override;
    void getOfflineMessage() override {}
    void sendMsgToPhone(const std::string& number, const std::string& localUuid, const std::string& remoteUuid,
                        const std::string& message, int32_t messageType) override;

    void enterForeground() override { background_ = false; }
    void enterBackground() override { background_ = true; }
    bool checkRegisterAndKeepAlive() override;
    void unsubscribeToAllPresence() override {}
    void setOnlineStatus(int) override {}
    void tearDownSip() override {}
    int getOnvifPreviewStatus() override { return 0; }
    void stopOnvifPreview() override {}

    bool inBackground() const { return background_; }

private:
    bool background_ = false;
};

}  // namespace lumoro
