#pragma once
// The code step of the phone sign-in: a field that keeps only digits, stops
// at five, and asks the login controller to sign in once per new complete
// code (or on Enter). It shakes on a rejected code, greys out while a
// request runs, and slides into place when the code step begins. Flipped
// (y down). Escape asks to go back to the number, like the number row's
// edit button.

#include <memory>
#include <optional>
#include <string>

#include "account/common/SignUpTextField.h"
#include "account/signup/SignUpLoginController.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class LoginSMSCodeView : public OVView, public SignUpTextFieldDelegate {
public:
    static constexpr size_t kCodeLength = 5;

    using OVView::OVView;
    void initialize() override;
    bool isFlipped() const override { return true; }
    // Also sizes the call text field to the new bounds less (120, 61).
    void setFrame(const plat::Rect& frame) override;

    std::string code() const { return smsCodeTextField_->stringValue(); }
    bool isValidCode() const;
    void performShake();
    void performBlocking(bool blocking);
    void performSlideDownWithDuration(float duration);
    void changeCallTextFieldString(const std::string& text);
    // A link of the call text field was clicked.
    void handleURLClick(const std::string& url);

    void controlTextDidChange(SignUpTextField& field) override;
    bool doCommandBySelector(SignUpTextField& field, plat::FieldEditor& editor, const std::string& selector) override;
    void drawRect(const plat::Rect& dirty) override;

    const std::shared_ptr<SignUpTextField>& smsCodeTextField() const { return smsCodeTextField_; }
    const std::shared_ptr<OVHyperlinkTextField>& callTextField() const { return callTextField_; }
    void setCallTextField(std::shared_ptr<OVHyperlinkTextField> field) { callTextField_ = std::move(field); }
    const std::optional<std::string>& oldValue() const { return oldValue_; }
    // Held weakly: the controller is the screen that owns this view.
    std::shared_ptr<SignUpLoginController> loginController() const { return loginController_.lock(); }
    void setLoginController(const std::shared_ptr<SignUpLoginController>& c) { loginController_ = c; }

private:
    void focusCodeAtEnd();

    std::shared_ptr<SignUpTextField> smsCodeTextField_;
    std::shared_ptr<OVHyperlinkTextField> callTextField_;
    std::optional<std::string> oldValue_;
    std::weak_ptr<SignUpLoginController> loginController_;
};

}  // namespace lumoro
