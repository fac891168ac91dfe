#pragma once
// The phone sign-up screen: the number row, then the code step, against the
// service's verification requests. Enter (or the button) asks for a code for
// a valid number; the code step slides in with its notice and countdown; a
// complete code is checked with the service, and a verified number opens the
// registration screen on the navigation stack. A refused number or code
// shakes its field and shows the reason on the error line; nothing is sent
// for a number or code that is not valid. The service has no call-back
// delivery, so the countdown's call request asks for the code once more.

#include <functional>
#include <memory>
#include <string>

#include "account/registration/RegistrationViewController.h"
#include "account/signup/LoginBottomView.h"
#include "account/signup/LoginButtonAndErrorView.h"
#include "account/signup/LoginCountrySelectorView.h"
#include "account/signup/LoginSMSCodeView.h"
#include "account/signup/PBXLoginFooterView.h"
#include "account/signup/SignUpLoginController.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class lumRestfulAPI;
class _ountriesManager;

class PhoneSignUpViewController : public OVViewController, public SignUpLoginController {
public:
    enum class Stage { Number, Code };
    static constexpr int kCallCountdownSeconds = 60;
    static constexpr float kSlideDuration = 0.6f;

    // With no client or table given, the shared ones.
    explicit PhoneSignUpViewController(plat::Rect frame, lumRestfulAPI* api = nullptr,
                                       const _ountriesManager* countries = nullptr);
    void initialize() override;
    void loadView() override;

    void getSMSCode() override;
    void performBackEditAnimation(float duration) override;
    void signIn() override;
    void sendSmsCode() override;
    void sendCallRequest() override;

    // Whether the number, as the row shows it, may be sent.
    bool numberCanBeSent() const;
    Stage stage() const { return stage_; }
    bool isBusy() const { return busy_; }
    // The number the code was asked for ("+" and digits).
    const std::string& verifiedPhone() const { return phone_; }
    // Runs when the registration screen's check passes.
    void setRegistrationHandler(RegistrationViewController::SignUpBlock handler) {
        registrationHandler_ = std::move(handler);
    }
    const std::shared_ptr<RegistrationViewController>& registrationScreen() const { return registration_; }

    const std::shared_ptr<LoginCountrySelectorView>& countrySelectorView() const { return selector_; }
    const std::shared_ptr<LoginSMSCodeView>& smsCodeView() const { return codeView_; }
    const std::shared_ptr<LoginBottomView>& bottomView() const { return bottomView_; }
    const std::shared_ptr<LoginButtonAndErrorView>& buttonAndErrorView() const { return buttonView_; }
    const std::shared_ptr<PBXLoginFooterView>& footerView() const { return footer_; }

private:
    using Done = std::function<void(bool ok, const std::string& reason)>;
    void requestCode(Done done);
    void enterCodeStage();
    void codeAccepted(const std::string& code, const std::string& codeHash);
    void showError(const std::string& reason);
    void setBusy(bool busy);
    std::function<std::shared_ptr<PhoneSignUpViewController>()> weakSelf();

    lumRestfulAPI& api_;
    const _ountriesManager* countries_;
    Stage stage_ = Stage::Number;
    bool busy_ = false;
    std::string phone_;
    RegistrationViewController::SignUpBlock registrationHandler_;
    std::shared_ptr<RegistrationViewController> registration_;
    std::shared_ptr<OVView> panel_;
    std::shared_ptr<LoginCountrySelectorView> selector_;
    std::shared_ptr<LoginSMSCodeView> codeView_;
    std::shared_ptr<LoginBottomView> bottomView_;
    std::shared_ptr<LoginButtonAndErrorView> buttonView_;
    std::shared_ptr<PBXLoginFooterView> footer_;
};

}  // namespace lumoro
