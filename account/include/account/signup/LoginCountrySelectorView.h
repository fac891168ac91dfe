#pragma once
// The number step of the phone sign-in. The upper row names the chosen
// country over an invisible menu of all countries; the lower row holds the
// calling-code field ("+" and up to four digits), a separator, the number
// field and a hidden edit button. Typing a code selects its country,
// choosing a country writes its code, a full international number pasted
// into either field is split into code and number, and the number is
// regrouped after every change. Unflipped (y up); lines up at 436 x 86.
//
// Keys: Enter in the number field asks for the code; Enter, or Right at the
// end, in the code field moves to the number; Left or Delete at the start of
// the number moves back; Tab and Shift-Tab go from one field to the other;
// Up in either field opens the country menu.

#include <cstdint>
#include <memory>
#include <string>

#include "account/common/SignUpTextField.h"
#include "account/countries/CountryItem.h"
#include "account/signup/CountryPopUpButton.h"
#include "account/signup/SignUpLoginController.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class _ountriesManager;

class LoginCountrySelectorView : public OVView, public SignUpTextFieldDelegate {
public:
    static constexpr size_t kMaxNumberDigits = 15;
    static constexpr float kEditAnimationDuration = 0.08f;
    static constexpr float kEditButtonFade = 0.2f;

    // With no table given, the process's shared one.
    explicit LoginCountrySelectorView(plat::Rect frame = {}, const _ountriesManager* countries = nullptr);
    void initialize() override;

    // A country is chosen and a number typed (or the code field holds "+42").
    bool isValidPhoneNumber() const;
    // The code field's text and the number as shown.
    std::string phoneNumber() const;
    void performBlocking(bool blocking);
    void performShake();
    void showEditButton(bool show);

    // The menu's action: the country whose full name is `title`.
    void changeCountry(const std::string& title);
    bool becomeFirstResponder() override;
    void controlTextDidChange(SignUpTextField& field) override;
    bool doCommandBySelector(SignUpTextField& field, plat::FieldEditor& editor, const std::string& selector) override;
    void drawRect(const plat::Rect& dirty) override;

    // The menu tag of a country: the hash of its full name.
    static long tagOf(const std::string& fullCountryName);
    // The two-letter region of the user's locale ("DE"), empty when none.
    static std::string localeRegionCode();

    const std::shared_ptr<SignUpTextField>& countryCodeTextField() const { return countryCodeTextField_; }
    const std::shared_ptr<SignUpTextField>& numberTextField() const { return numberTextField_; }
    const std::shared_ptr<OVTextField>& countryNameTextField() const { return countryNameTextField_; }
    void setCountryNameTextField(std::shared_ptr<OVTextField> field) { countryNameTextField_ = std::move(field); }
    const std::shared_ptr<OVTextButton>& editTextButton() const { return editTextButton_; }
    const std::shared_ptr<CountryPopUpButton>& popupButton() const { return popupButton_; }
    const CountryItem* selectedCountry() const { return selectedCountry_; }
    // Held weakly: the controller is the screen that owns this view.
    std::shared_ptr<SignUpLoginController> loginController() const { return loginController_.lock(); }
    void setLoginController(const std::shared_ptr<SignUpLoginController>& c) { loginController_ = c; }

private:
    void buildFields();
    void buildEditButton();
    void buildPopup();
    void codeFieldChanged();
    void numberFieldChanged();
    // The country named by the code's leading digits; cuts `working` and
    // fills the number field with the rest.
    const CountryItem* splitLongCode(std::string& working);
    void layOutFields(const std::string& working);
    void focus(const std::shared_ptr<SignUpTextField>& field, bool atEnd);
    // Runs on the main queue after the current event, while the view exists.
    void later(std::function<void(LoginCountrySelectorView&)> step);

    const _ountriesManager& countries_;
    std::shared_ptr<SignUpTextField> countryCodeTextField_;
    std::shared_ptr<SignUpTextField> numberTextField_;
    std::shared_ptr<OVTextField> countryNameTextField_;
    std::shared_ptr<OVTextButton> editTextButton_;
    std::shared_ptr<CountryPopUpButton> popupButton_;
    const CountryItem* selectedCountry_ = nullptr;
    std::weak_ptr<SignUpLoginController> loginController_;
};

}  // namespace lumoro
