#pragma once
// What the telephony service calls when its keep-alive check finds no SIP
// user agent: one re-provisioning run (loginAPI) at a time. A check that
// comes while a run has not yet reached its SIP engine start is logged and
// starts nothing, so overlapping runs never restart the engine one after
// the other. Main thread only.

#include <memory>

#include "account/login/AccountContext.h"
#include "telephony/TelephonyLinks.h"

namespace lumoro {

class SipReprovisioning : public SipProvisioningSource, public std::enable_shared_from_this<SipReprovisioning> {
public:
    explicit SipReprovisioning(AccountContext context) : context_(std::move(context)) {}

    void postGetSipAsync(const std::string& accessToken) override;
    bool isRunning() const { return running_; }

private:
    AccountContext context_;
    bool running_ = false;
};

}  // namespace lumoro
