#pragma once
// What the shell needs of the telephony service besides what the control
// interface needs of it (ControlTelephony): the foreground and background
// notices, the keep-alive check, the logout's presence and tear-down steps
// and the camera preview. Every operation is called on the main thread.

#include <string>

namespace lumoro {

class ShellTelephony {
public:
    virtual ~ShellTelephony() = default;
    // Clears the in-background flag.
    virtual void enterForeground() = 0;
    // Sets the in-background flag and stops camera discovery and preview.
    virtual void enterBackground() = 0;
    // True when the user agent is set up and registered within the last 900
    // seconds (or not yet at all); false when that lies further back; false
    // after starting a headless re-provisioning when no user agent is set up.
    virtual bool checkRegisterAndKeepAlive() = 0;
    virtual void unsubscribeToAllPresence() = 0;
    // Publishes presence; 0 is offline.
    virtual void setOnlineStatus(int status) = 0;
    // Destroys the tone player and the user agent when one is set up.
    virtual void tearDownSip() = 0;
    // 1 from an accepted preview start until its stop has completed, else 0.
    virtual int getOnvifPreviewStatus() = 0;
    virtual void stopOnvifPreview() = 0;
    // True while SIP runs in clear in place of the TLS proxy the provisioning
    // lists (it could not be reached); changes are posted as SIPENCRYPTIONCHANGED.
    virtual bool sipRunsUnencrypted() const { return false; }
    // True for the far end of a remote-control session this user started and
    // for the user's own account: the only senders whose remote-control
    // messages may have this client place a call.
    virtual bool mayRequestRemoteCalls(const std::string& sender) {
        (void)sender;
        return false;
    }
};

}  // namespace lumoro
