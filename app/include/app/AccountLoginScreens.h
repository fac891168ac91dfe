#pragma once
// The login screens of the account subsystem for the login window: each one
// a NewLoginViewController over the shell's account context, which opens the
// main window when its sign-in succeeded. The same context answers the
// telephony service's re-provisioning (one run at a time).

#include <functional>
#include <memory>

#include "account/login/AccountContext.h"
#include "app/neighbours/LoginScreenSource.h"
#include "telephony/TelephonyLinks.h"

namespace lumoro {

class AccountLoginScreens : public LoginScreenSource {
public:
    // `showMainWindow` replaces the login window by the main window.
    AccountLoginScreens(AccountContext context, std::function<void()> showMainWindow);
    OVViewControllerPtr makeLoginScreen(plat::Rect frame) override;
    bool isSigningIn(OVViewController& screen) const override;
    void doLogin(OVViewController& screen) override;

    const AccountContext& context() const { return context_; }
    // The telephony service's provisioning source on the same context.
    std::shared_ptr<SipProvisioningSource> provisioning() const;

private:
    AccountContext context_;
    std::function<void()> showMainWindow_;
    std::shared_ptr<SipProvisioningSource> reprovisioning_;
};

}  // namespace lumoro
