#pragma once
// A small login window for a PBX account: a round avatar, the user-name and
// password fields, the login button with its progress indicator and a menu
// of online states. It runs its own kind of the login chain (see
// LoginChain); on success it closes and hands over to the main window.
//
// Nothing in the application opens it yet; an opener makes it with make(),
// may give the newest account row and a completion, and shows the window.
// Keyboard: Tab and Shift-Tab walk the fields and buttons, Return in a field
// or on the focused button logs in. While an attempt runs the button is
// hidden behind the indicator and Return starts no other. Main thread only.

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
#include "platform/ui/Menu.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Window.h"
#include "uikit/screens/PBXWindowController.h"

namespace lumoro {

class PBXLoginWindowController;

// The window of the PBX login; it knows its controller.
class PBXLoginWindow : public plat::Window {
public:
    using plat::Window::Window;
    PBXLoginWindowController* loginWindowController() const { return controller_; }
    void setLoginWindowController(PBXLoginWindowController* controller) { controller_ = controller; }

private:
    PBXLoginWindowController* controller_ = nullptr;
};

class PBXLoginWindowController : public PBXWindowController,
                                 public LoginChainHost,
                                 public SignUpTextFieldDelegate,
                                 public std::enable_shared_from_this<PBXLoginWindowController> {
public:
    static constexpr long kOnlineTag = 1;
    static constexpr long kOfflineTag = 2;

    // With no context given, the process's shared one.
    static std::shared_ptr<PBXLoginWindowController> make(const AccountContext* context = nullptr);
    explicit PBXLoginWindowController(const AccountContext& context);
    ~PBXLoginWindowController() override;

    // The account row the opener knows (typically the newest one).
    void setUserInfo(std::optional<lumUserInfo> info) { chain_->setUserInfo(std::move(info)); }
    // Runs when a session has been started (SIP engine or offline session).
    void setMCallBack(std::function<void()> callback) { chain_->setMCallBack(std::move(callback)); }
    // The application builds its main window (after its show-main-window flag is set).
    void setMainWindowHandler(std::function<void()> handler) { mainWindowHandler_ = std::move(handler); }

    void login();
    void showOnlineChangedMenu(plat::View& sender);
    void changeOnlineState(long tag);

    bool isBusy() const { return chain_->isRunning(); }
    const std::shared_ptr<LoginChain>& chain() const { return chain_; }
    PBXLoginWindow* loginWindow();
    const std::shared_ptr<SignUpTextField>& mUserName() const { return userName_; }
    const std::shared_ptr<SignUpTextField>& mPassword() const { return password_; }
    const std::shared_ptr<LoginFormButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<plat::Spinner>& loginLoading() const { return loading_; }
    const std::shared_ptr<plat::ImageView>& avatarIcon() const { return avatar_; }
    const std::shared_ptr<LoginFormButton>& onlineStateButton() const { return onlineButton_; }
    const plat::MenuPtr& onlineStateMenu() const { return onlineMenu_; }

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

protected:
    std::unique_ptr<plat::Window> loadWindow() override;
    void windowDidLoad() override;

private:
    std::shared_ptr<SignUpTextField> makeField(plat::Rect frame, const std::string& placeholder);
    void showAlert(const std::string& text);
    void centreWindow();

    AccountContext context_;
    std::shared_ptr<LoginChain> chain_;
    std::function<void()> mainWindowHandler_;
    std::shared_ptr<plat::ImageView> avatar_;
    std::shared_ptr<SignUpTextField> userName_, password_;
    std::shared_ptr<LoginFormButton> loginButton_, onlineButton_;
    std::shared_ptr<plat::Spinner> loading_;
    plat::MenuPtr onlineMenu_;
    KeyViewLoop keyLoop_;
};

}  // namespace lumoro
