/*
 * Makes the login screen and answers questions about it for callers that hold it as a plain
 * OVViewController. It also owns the SIP re-provisioning source, built on the same account
 * context, which passes a request on when there is an access token.
 */
#include "app/AccountLoginScreens.h"

#include "account/login/NewLoginViewController.h"
#include "account/login/SipReprovisioning.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {
namespace {

// Nobody signed in has no token: the keep-alive check then fetches nothing.
class SignedInReprovisioning : public SipProvisioningSource {
public:
    explicit SignedInReprovisioning(std::shared_ptr<SipReprovisioning> runs) : runs_(std::move(runs)) {}
    void postGetSipAsync(const std::string& accessToken) override {
        if (accessToken.empty()) {
            LUM_LOG_INFO("no SIP provisioning fetched: nobody is signed in");
            return;
        }
        runs_->postGetSipAsync(accessToken);
    }

private:
    std::shared_ptr<SipReprovisioning> runs_;
};

}  // namespace

// The context parameter is moved into context_, so reprovisioning_ is built from the member;
// context_ must therefore be declared before it.
AccountLoginScreens::AccountLoginScreens(AccountContext context, std::function<void()> showMainWindow)
    : context_(std::move(context)),
      showMainWindow_(std::move(showMainWindow)),
      reprovisioning_(std::make_shared<SignedInReprovisioning>(std::make_shared<SipReprovisioning>(context_))) {}

OVViewControllerPtr AccountLoginScreens::makeLoginScreen(plat::Rect frame) {
    // The screen is handed a pointer to context_, not a copy, so this object must outlive the
    // screen's use of it.
    auto login = OVViewController::make<NewLoginViewController>(frame, &context_);
    login->setMainWindowHandler([show = showMainWindow_] {
        if (show) show();
    });
    // The screen appears before its window is put together: the focus waits
    // for the window.
    std::weak_ptr<NewLoginViewController> weak = login;
    // The weak pointer lets the queued step do nothing if the screen is gone by the time it runs.
    plat::dispatchMain([weak] {
        if (auto screen = weak.lock()) screen->focusUserNameField();
    });
    return login;
}

std::shared_ptr<SipProvisioningSource> AccountLoginScreens::provisioning() const { return reprovisioning_; }

bool AccountLoginScreens::isSigningIn(OVViewController& screen) const {
    // A screen of another type counts as not signing in, and doLogin() ignores it.
    auto* login = dynamic_cast<NewLoginViewController*>(&screen);
    return login && login->isBusy();
}

void AccountLoginScreens::doLogin(OVViewController& screen) {
    if (auto* login = dynamic_cast<NewLoginViewController*>(&screen)) login->doLogin();
}

}  // namespace lumoro
