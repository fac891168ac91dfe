/*
 * Passes the shell's calls straight to one phoneCallCenter and keeps no state of its own, so every
 * answer reflects the center at the moment of the call.
 */
#pragma once
// The telephony service as the shell sees it.

#include "app/neighbours/ShellTelephony.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

class TelephonyShellAdapter final : public ShellTelephony {
public:
    explicit TelephonyShellAdapter(phoneCallCenter& center) : center_(center) {}

    void enterForeground() override { center_.enterForeground(); }
    void enterBackground() override { center_.enterBackground(); }
    // Any nonzero result becomes true, so 1 and -1 both do; only 0 reports false.
    bool checkRegisterAndKeepAlive() override { return center_.checkRegisterAndKeepAlive() != 0; }
    void unsubscribeToAllPresence() override { center_.unsubscribeToAllPresence(); }
    void setOnlineStatus(int status) override { center_.setOnlineStatus(status); }
    void tearDownSip() override { center_.tearDownSip(); }
    int getOnvifPreviewStatus() override { return center_.getOnvifPreviewStatus(); }
    void stopOnvifPreview() override { center_.stopOnvifPreview(); }
    bool sipRunsUnencrypted() const override { return center_.sipRunsUnencrypted(); }
    // Without this override the interface's default would refuse every sender.
    bool mayRequestRemoteCalls(const std::string& sender) override { return isRemoteControlPeerOrSelf(center_, sender); }

private:
    // Borrowed, not owned: the center must outlive this adapter.
    phoneCallCenter& center_;
};

}  // namespace lumoro
