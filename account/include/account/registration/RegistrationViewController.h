#pragma once
// The registration screen: a centred 450 x 300 panel with a back button, a
// title, the photo well, first and last name fields and the button to start
// messaging. Its one check is a first name that is not empty once trimmed;
// an empty one shakes the field. A first name that passes goes, cleaned
// (trimmed, "<" and ">" escaped, line feeds removed), to the opener's
// sign-up block with the last name and the photo; the screen sends nothing
// itself. Keyboard: Return moves from the first name to the last name and
// signs up from there; Tab walks first name, last name, photo well; Escape
// goes back.

#include <functional>
#include <memory>
#include <string>

#include "account/common/SignUpTextField.h"
#include "account/registration/RegistrationAvatarView.h"
#include "account/registration/RegistrationContainerViewController.h"
#include "account/signup/LoginButtonAndErrorView.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

struct RegistrationDetails {
    std::string firstName;
    std::string lastName;
    plat::ImagePtr photo;
    std::string phoneNumber;
    std::string phoneCodeHash;
    std::string phoneCode;
};

class RegistrationViewController : public OVViewController, public SignUpTextFieldDelegate {
public:
    using SignUpBlock = std::function<void(const RegistrationDetails& details)>;

    using OVViewController::OVViewController;
    void initialize() override;
    void loadView() override;
    void viewDidAppear(bool animated) override;

    void backButtonClick();
    void signUp();
    // The first name as the check sees it: trimmed, escaped, on one line.
    static std::string cleanName(const std::string& text);

    void controlTextDidChange(SignUpTextField& field) override;
    bool doCommandBySelector(SignUpTextField& field, plat::FieldEditor& editor, const std::string& selector) override;

    const SignUpBlock& signUpBlock() const { return signUpBlock_; }
    void setSignUpBlock(SignUpBlock block) { signUpBlock_ = std::move(block); }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string value) { phoneNumber_ = std::move(value); }
    const std::string& phone_code_hash() const { return phoneCodeHash_; }
    void setPhone_code_hash(std::string value) { phoneCodeHash_ = std::move(value); }
    const std::string& phone_code() const { return phoneCode_; }
    void setPhone_code(std::string value) { phoneCode_ = std::move(value); }

    const std::shared_ptr<RegistrationContainerViewController>& containerView() const { return containerView_; }
    const std::shared_ptr<SignUpTextField>& firstNameTextField() const { return firstNameTextField_; }
    const std::shared_ptr<SignUpTextField>& lastNameTextField() const { return lastNameTextField_; }
    const std::shared_ptr<OVTextField>& titleTextField() const { return titleTextField_; }
    const std::shared_ptr<RegistrationAvatarView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<LoginButtonAndErrorView>& registerButtonAndErrorView() const {
        return registerButtonAndErrorView_;
    }

private:
    void buildBackButton();
    void buildTitle();
    std::shared_ptr<SignUpTextField> makeNameField(double y, const std::string& placeholderKey);
    void shakeFirstName();

    std::string phoneNumber_, phoneCodeHash_, phoneCode_;
    SignUpBlock signUpBlock_;
    std::shared_ptr<RegistrationContainerViewController> containerView_;
    std::shared_ptr<SignUpTextField> firstNameTextField_;
    std::shared_ptr<SignUpTextField> lastNameTextField_;
    std::shared_ptr<OVTextField> titleTextField_;
    std::shared_ptr<RegistrationAvatarView> avatarImageView_;
    std::shared_ptr<LoginButtonAndErrorView> registerButtonAndErrorView_;
};

}  // namespace lumoro
