#pragma once
// The login screen until the login subsystem joins: a user name field, a
// password field, a Sign In button and a line for progress and errors. Tab
// and Return move from the user name to the password; Return in the password
// signs in; the button is disabled while a sign-in runs. When the newest
// account row holds a stored password the sign-in starts on its own.

#include <memory>

#include "app/neighbours/LoginScreenSource.h"
#include "StandInLoginChain.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class StandInLoginScreen : public OVViewController {
public:
    StandInLoginScreen(plat::Rect frame, std::shared_ptr<StandInLoginChain> chain, sqlBase* store);
    void loadView() override;
    void viewDidAppear(bool animated) override;

    // Starts the sign-in with the typed name and password.
    void doLogin();
    bool mLoginingIn() const { return chain_->isRunning(); }

    plat::TextField& userNameField() const { return *userName_; }
    plat::TextField& passwordField() const { return *password_; }
    plat::PushButton& loginButton() const { return *button_; }
    std::string statusText() const { return status_->stringValue(); }

private:
    void setBusy(bool busy, const std::string& status);
    void signInFromStoredAccount();

    std::shared_ptr<StandInLoginChain> chain_;
    sqlBase* store_;
    std::shared_ptr<plat::TextField> userName_;
    std::shared_ptr<plat::TextField> password_;
    std::shared_ptr<plat::PushButton> button_;
    std::shared_ptr<plat::TextField> status_;
    bool autoLoginTried_ = false;
};

class StandInLoginScreens : public LoginScreenSource {
public:
    StandInLoginScreens(StandInLoginChain::Links links, sqlBase* store);
    OVViewControllerPtr makeLoginScreen(plat::Rect frame) override;
    bool isSigningIn(OVViewController& screen) const override;
    void doLogin(OVViewController& screen) override;
    const std::shared_ptr<StandInLoginChain>& chain() const { return chain_; }

private:
    std::shared_ptr<StandInLoginChain> chain_;
    sqlBase* store_;
};

}  // namespace lumoro
