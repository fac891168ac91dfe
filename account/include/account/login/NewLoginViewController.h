#pragma once
// The login screen: a 500 x 300 panel centred in its view with the user
// identifier and password fields, the login button with its activity
// indicator, an error line, the registration button and the switch to the
// meeting-key mode (a guest joins a meeting with a key through a temporary
// account). It runs the login chain and signs in by itself with the newest
// stored account when that row still holds its password.
//
// Any window can host it: make it with OVViewController::make, install the
// hooks, then put its view into the window (the navigation bar is hidden).
// The first use of its view builds the panel and may start the automatic
// login, so the hooks go in before. `setMainWindowHandler` runs when the
// login succeeded and the main window should replace the login window.
//
// Keyboard: the identifier field takes the focus when the screen appears;
// Tab and Shift-Tab walk the fields and buttons; Return in a field signs in
// (joins in meeting-key mode), Space or Return on a focused button presses
// it. While a chain runs the login button is disabled and Return starts no
// other. Failures show on the error line. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/common/SignUpTextField.h"
#include "account/login/AccountContext.h"
#include "account/login/KeyViewLoop.h"
#include "account/login/LoginChain.h"
#include "account/login/LoginChainHost.h"
#include "account/login/LoginFormButton.h"
#include "foundation/NotificationEvent.h"
#include "platform/ui/Spinner.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class NewLoginViewController : public OVViewController,
                               public LoginChainHost,
                               public SignUpTextFieldDelegate {
public:
    static constexpr double kPanelWidth = 500;
    static constexpr double kPanelHeight = 300;
    // The user-defaults key of the web registration page; an installation
    // sets the real address (the built-in one is a placeholder).
    inline static constexpr const char* kRegistrationPageKey = "account.registrationPage";
    inline static constexpr const char* kDefaultRegistrationPage = "https://www.lumoro.invalid/register";

    // With no context given, the process's shared one.
    explicit NewLoginViewController(plat::Rect frame, const AccountContext* context = nullptr);
    void initialize() override;
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- For the window that hosts the screen ----
    void setMainWindowHandler(std::function<void()> handler) { mainWindowHandler_ = std::move(handler); }
    // Runs when the chain has started the SIP engine, and after an offline session.
    void setMCallBack(std::function<void()> callback);
    // After a logout the newest account only fills the identifier field.
    void setMIsLogout(bool flag) { isLogout_ = flag; }
    void setMStringUsername(std::optional<std::string> name) { presetName_ = std::move(name); }
    void setMStringPassword(std::optional<std::string> password) { presetPassword_ = std::move(password); }

    // ---- Actions ----
    void doLogin();
    void fetchDomainAndLogin(const std::string& identifier, const std::string& password);
    void popLoginLoading();
    void doShowMeetingKeyView();
    void doJoinMeetingKey();
    void doRegister();
    // "httpServerLogin" on the default centre: "userid", "password" and "path".
    void doLoginUser(const NotificationEvent& event);

    // ---- State ----
    bool isBusy() const { return chain_ && chain_->isRunning(); }
    bool isMeetingKeyView() const { return meetingKeyView_; }
    std::optional<std::string> errorText() const;
    const std::shared_ptr<LoginChain>& chain() const { return chain_; }
    const std::optional<lumUserInfo>& userInfo() const { return chain_->userInfo(); }

    const std::shared_ptr<SignUpTextField>& usernameTextField() const { return username_; }
    const std::shared_ptr<SignUpTextField>& passwordTextField() const { return password_; }
    const std::shared_ptr<SignUpTextField>& meetingKeyTextField() const { return meetingKey_; }
    const std::shared_ptr<LoginFormButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<LoginFormButton>& registerButton() const { return registerButton_; }
    const std::shared_ptr<LoginFormButton>& touristLoginButton() const { return modeButton_; }
    const std::shared_ptr<LoginFormButton>& joinMeetingKeyButton() const { return joinButton_; }
    const std::shared_ptr<plat::Spinner>& loginIndicator() const { return indicator_; }
    const std::shared_ptr<OVView>& containerView() const { return panel_; }
    const std::shared_ptr<plat::ImageView>& backgroundImageView() const { return background_; }

    // ---- LoginChainHost ----
    void loginChainBusy() override;
    void loginChainIdle() override;
    void focusUserNameField() override;
    void resignFieldFocus() override;
    std::string userNameFieldText() override;
    std::string passwordFieldText() override;
    void showLoginFailure(LoginFailure failure) override;
    void loginSucceeded() override;

    // ---- SignUpTextFieldDelegate ----
    void controlTextDidChange(SignUpTextField& field) override;
    bool doCommandBySelector(SignUpTextField& field, plat::FieldEditor& editor, const std::string& selector) override;

    // The text the screen shows for a failure.
    static std::string failureText(LoginFailure failure);
    // Starts decoding the screen's background artwork, the largest picture
    // of the login window, while the rest of the start runs.
    static void prefetchArtwork();

private:
    std::shared_ptr<SignUpTextField> makeField(plat::Rect frame, const std::string& placeholder);
    std::shared_ptr<LoginFormButton> makeButton(plat::Rect frame, const std::string& title, bool filled);
    void buildLoginControls();
    void buildModeControls();
    void showError(const std::optional<std::string>& text);
    // The service refused a guest join (or did not answer): said on the error line.
    void showJoinRefusal(const std::string& text);
    void requestMeetingInformation(const std::string& meetingKey);
    std::function<std::shared_ptr<NewLoginViewController>()> weakSelf();

    AccountContext context_;
    std::shared_ptr<LoginChain> chain_;
    std::function<void()> mainWindowHandler_;
    std::function<void()> callBack_;
    bool isLogout_ = false;
    std::optional<std::string> presetName_, presetPassword_;
    bool meetingKeyView_ = false;
    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);

    std::shared_ptr<OVView> panel_;
    std::shared_ptr<plat::ImageView> background_;
    std::shared_ptr<plat::ImageView> logo_;
    std::shared_ptr<SignUpTextField> username_, password_, meetingKey_;
    std::shared_ptr<OVTextField> errorLine_;
    std::shared_ptr<LoginFormButton> loginButton_, registerButton_, modeButton_, joinButton_;
    std::shared_ptr<plat::Spinner> indicator_;
    KeyViewLoop keyLoop_;
};

}  // namespace lumoro
