#include "account/signup/LoginCountrySelectorView.h"

#include <cstdlib>
#include <functional>

#include "account/common/AnimationTransaction.h"
#include "account/common/DigitText.h"
#include "account/common/FieldShake.h"
#include "account/common/LocalizedText.h"
#include "account/common/LoginStyle.h"
#include "account/countries/PhoneNumberFormatter.h"
#include "account/countries/_ountriesManager.h"
#include "countries/TableText.h"
#include "foundation/StringUtils.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/text/TextFieldAdditions.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {
namespace {

constexpr double kFieldsX = 114;
constexpr double kNumberGap = 16;
constexpr double kNumberWidth = 200;
constexpr double kLinesWidth = 322;

void styleField(SignUpTextField& field) {
    field.setFont(loginstyle::helveticaLight(15));
    field.setDrawsBackground(false);
    field.setBordered(false);
    field.setBezeled(false);
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// "(650" loses its trailing blanks and, with them, the last other character.
std::string dropUnclosedParenthesisDigit(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) text.pop_back();
    return text;
}

bool selectionAtStart(const plat::FieldEditor& editor) {
    return editor.selectedRange().length == 0 && editor.selectedRange().location == 0;
}

bool selectionAtEnd(const plat::FieldEditor& editor) {
    return editor.selectedRange().length == 0 &&
           editor.selectedRange().location == static_cast<int64_t>(editor.text().size());
}

}  // namespace

LoginCountrySelectorView::LoginCountrySelectorView(plat::Rect frame, const _ountriesManager* countries)
    : OVView(frame), countries_(countries ? *countries : _ountriesManager::sharedManager()) {}

long LoginCountrySelectorView::tagOf(const std::string& fullCountryName) {
    return static_cast<long>(std::hash<std::string>{}(fullCountryName));
}

std::string LoginCountrySelectorView::localeRegionCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string id(value);
        id = id.substr(0, id.find_first_of(".@"));
        size_t underscore = id.find('_');
        if (underscore == std::string::npos) return {};
        std::string region = id.substr(underscore + 1);
        return region.size() == 2 ? region : std::string();
    }
    return {};
}

void LoginCountrySelectorView::initialize() {
    buildFields();
    buildEditButton();
    buildPopup();
    std::string region = localeRegionCode();
    if (const CountryItem* local = region.empty() ? nullptr : countries_.itemBySmallCountryName(region))
        changeCountry(local->fullCountryName);
    later([](LoginCountrySelectorView& view) {
        view.focus(view.numberTextField_, true);
        view.later([](LoginCountrySelectorView& again) {
            again.focus(again.numberTextField_, true);
            again.numberFieldChanged();
        });
    });
}

void LoginCountrySelectorView::buildFields() {
    auto delegate = std::dynamic_pointer_cast<SignUpTextFieldDelegate>(shared_from_this());
    countryCodeTextField_ = std::make_shared<SignUpTextField>(plat::Rect(100, 14, bounds().width(), 20));
    countryCodeTextField_->setPlaceholderAttributedString(loginstyle::placeholder("+", loginstyle::grey()));
    countryCodeTextField_->setPlaceholderPoint({2, 0});
    styleField(*countryCodeTextField_);
    countryCodeTextField_->setEditingDelegate(delegate);
    addSubview(countryCodeTextField_);

    numberTextField_ = std::make_shared<SignUpTextField>();
    numberTextField_->setPlaceholderAttributedString(loginstyle::placeholder(localizedText("Login.phoneNumber"), loginstyle::grey()));
    styleField(*numberTextField_);
    numberTextField_->setEditingDelegate(delegate);
    addSubview(numberTextField_);

    codeFieldChanged();
    countryCodeTextField_->setNextKeyView(numberTextField_);
    numberTextField_->setNextKeyView(countryCodeTextField_);
}

void LoginCountrySelectorView::buildEditButton() {
    editTextButton_ = OVTextButton::make();
    editTextButton_->setStringValue(localizedText("Profile.edit"));
    editTextButton_->setFont(loginstyle::helvetica(14));
    if (loginstyle::isRetina()) editTextButton_->setWantsLayer(true);
    editTextButton_->setTextColor(loginstyle::blue());
    editTextButton_->sizeToFit();
    double width = editTextButton_->frame().width();
    editTextButton_->setFrameOrigin({bounds().width() - width - 10, 16});
    editTextButton_->setHidden(true);
    std::weak_ptr<plat::View> weak = weak_from_this();
    editTextButton_->setTapBlock([weak] {
        auto self = std::static_pointer_cast<LoginCountrySelectorView>(weak.lock());
        if (auto controller = self ? self->loginController() : nullptr)
            controller->performBackEditAnimation(kEditAnimationDuration);
    });
    addSubview(editTextButton_);
}

void LoginCountrySelectorView::buildPopup() {
    popupButton_ = std::make_shared<CountryPopUpButton>(plat::Rect(110, 60, 320, 26));
    popupButton_->setAlphaValue(0);
    for (const CountryItem& country : countries_.countries()) {
        auto item = plat::MenuItem::make(country.fullCountryName);
        item->setTag(tagOf(country.fullCountryName));
        popupButton_->addItem(item);
    }
    std::weak_ptr<plat::View> weak = weak_from_this();
    popupButton_->setAction([weak](const plat::MenuItem& chosen) {
        if (auto self = std::static_pointer_cast<LoginCountrySelectorView>(weak.lock()))
            self->changeCountry(chosen.title());
    });
    addSubview(popupButton_);
}

void LoginCountrySelectorView::later(std::function<void(LoginCountrySelectorView&)> step) {
    std::weak_ptr<plat::View> weak = weak_from_this();
    plat::dispatchMain([weak, step = std::move(step)] {
        if (auto self = std::static_pointer_cast<LoginCountrySelectorView>(weak.lock())) step(*self);
    });
}

void LoginCountrySelectorView::focus(const std::shared_ptr<SignUpTextField>& field, bool atEnd) {
    plat::Window* w = window();
    if (!w || !field->isEnabled()) return;
    w->makeFirstResponder(field.get());
    if (atEnd) textfield::setCursorToEnd(*field);
    else textfield::setCursorToStart(*field);
}

void LoginCountrySelectorView::changeCountry(const std::string& title) {
    selectedCountry_ = countries_.itemByFullCountryName(title);
    if (selectedCountry_) {
        countryCodeTextField_->setStringValue("+" + std::to_string(selectedCountry_->countryCode));
        codeFieldChanged();
        if (plat::Window* w = window()) w->makeFirstResponder(nullptr);
        later([](LoginCountrySelectorView& view) { view.focus(view.numberTextField_, true); });
    }
    setNeedsDisplay(true);
}

bool LoginCountrySelectorView::becomeFirstResponder() {
    if (plat::Window* w = window()) w->makeFirstResponder(numberTextField_.get());
    return true;
}

void LoginCountrySelectorView::controlTextDidChange(SignUpTextField& field) {
    if (&field == countryCodeTextField_.get()) codeFieldChanged();
    else if (&field == numberTextField_.get()) numberFieldChanged();
}

const CountryItem* LoginCountrySelectorView::splitLongCode(std::string& working) {
    for (size_t length = 1; length <= 4; ++length) {
        std::string prefix = working.substr(0, length);
        const CountryItem* found = countries_.itemByCodeNumber(tabletext::leadingInteger(prefix.substr(1)));
        if (!found) continue;
        numberTextField_->setStringValue(working.substr(length));
        working = prefix;
        later([](LoginCountrySelectorView& view) {
            view.focus(view.numberTextField_, true);
            view.numberFieldChanged();
        });
        return found;
    }
    working = working.substr(0, 5);
    return nullptr;
}

void LoginCountrySelectorView::codeFieldChanged() {
    std::string working = "+" + digittext::digitsOf(countryCodeTextField_->stringValue());
    const CountryItem* found = nullptr;
    if (working.size() > 1) {
        if (working.size() <= 5) found = countries_.itemByCodeNumber(tabletext::leadingInteger(working.substr(1)));
        else found = splitLongCode(working);
    }
    int32_t foundCode = found ? found->countryCode : 0;
    int32_t selectedCode = selectedCountry_ ? selectedCountry_->countryCode : 0;
    if (foundCode == selectedCode) found = selectedCountry_;
    else selectedCountry_ = found;
    if (found) {
        if (popupButton_) popupButton_->selectItemWithTag(tagOf(found->fullCountryName));
        later([](LoginCountrySelectorView& view) {
            view.focus(view.numberTextField_, true);
            view.numberFieldChanged();
        });
    }
    layOutFields(working);
}

void LoginCountrySelectorView::layOutFields(const std::string& working) {
    if (working == "+") {
        countryCodeTextField_->setStringValue(std::string("+"));
        countryCodeTextField_->sizeToFit();
        countryCodeTextField_->setStringValue(std::string());
    } else {
        countryCodeTextField_->setStringValue(working);
        countryCodeTextField_->sizeToFit();
    }
    countryCodeTextField_->setFrameOrigin({kFieldsX, 16});
    if (countryCodeTextField_->currentEditor()) textfield::setCursorToEnd(*countryCodeTextField_);
    plat::Rect code = countryCodeTextField_->frame();
    numberTextField_->setFrame({code.width() + kFieldsX + kNumberGap, 15, kNumberWidth, code.height()});
    setNeedsDisplay(true);
}

void LoginCountrySelectorView::numberFieldChanged() {
    std::string text = numberTextField_->stringValue();
    if (startsWith(text, "+") && PhoneNumberFormatter::isValidPhoneNumber(text)) {
        later([text](LoginCountrySelectorView& view) {
            view.countryCodeTextField_->setStringValue(text);
            view.codeFieldChanged();
        });
        return;
    }
    if (text.find('(') != std::string::npos && text.find(')') == std::string::npos)
        text = dropUnclosedParenthesisDigit(text);
    std::string digits = digittext::digitsOf(text).substr(0, kMaxNumberDigits);
    std::string code = countryCodeTextField_->stringValue();
    std::string shown = PhoneNumberFormatter::format(code + digits);
    digittext::removeAll(shown, code);
    digittext::removeAll(shown, "+");
    numberTextField_->setStringValue(trim(shown));
    if (numberTextField_->currentEditor()) textfield::setCursorToEnd(*numberTextField_);
}

bool LoginCountrySelectorView::doCommandBySelector(SignUpTextField& field, plat::FieldEditor& editor,
                                                   const std::string& selector) {
    bool inNumber = &field == numberTextField_.get();
    if (selector == "moveUp:") {
        later([](LoginCountrySelectorView& view) { view.popupButton_->open(); });
        return true;
    }
    if (inNumber && selector == "insertNewline:") {
        if (auto controller = loginController()) controller->getSMSCode();
        return true;
    }
    if (inNumber && (selector == "moveLeft:" || selector == "deleteBackward:") && selectionAtStart(editor)) {
        later([](LoginCountrySelectorView& view) { view.focus(view.countryCodeTextField_, true); });
        return false;
    }
    if (!inNumber && selector == "moveRight:" && selectionAtEnd(editor)) {
        later([](LoginCountrySelectorView& view) { view.focus(view.numberTextField_, false); });
        return false;
    }
    if (!inNumber && selector == "insertNewline:") {
        later([](LoginCountrySelectorView& view) { view.focus(view.numberTextField_, true); });
        return true;
    }
    return false;
}

void LoginCountrySelectorView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    double width = bounds().width();
    plat::TextAttributes text;
    text.font = loginstyle::helveticaLight(15);
    std::string name;
    if (selectedCountry_) {
        name = selectedCountry_->shortCountryName;
        text.color = countryCodeTextField_->isEnabled() ? plat::Color::black() : plat::Color::rgb255(195, 195, 195);
    } else {
        name = localizedText(countryCodeTextField_->stringValue().empty() ? "Registration.ChooseCountry"
                                                                          : "Login.InvalidCountry");
        text.color = loginstyle::grey();
    }
    context->drawText(name, {120, 66, std::max(0.0, width - 150), text.font.lineHeight()}, text);
    double codeWidth = countryCodeTextField_->frame().width();
    context->fillRect({width - kLinesWidth, 0, kLinesWidth, 1}, loginstyle::lineColor());
    context->fillRect({width - kLinesWidth, 50, kLinesWidth, 1}, loginstyle::lineColor());
    context->fillRect({width - kLinesWidth + codeWidth + 12, 0, 1, 50}, loginstyle::lineColor());
    if (plat::ImagePtr mark = image_select())
        context->drawImage(*mark, {{width - 24, 70}, mark->size()}, {{0, 0}, mark->size()}, plat::CompositeOp::SourceOver, 1);
}

bool LoginCountrySelectorView::isValidPhoneNumber() const {
    if (selectedCountry_ && !numberTextField_->stringValue().empty()) return true;
    return phoneNumber() == "+42";
}

std::string LoginCountrySelectorView::phoneNumber() const {
    return countryCodeTextField_->stringValue() + numberTextField_->stringValue();
}

void LoginCountrySelectorView::performShake() {
    plat::beep();
    std::weak_ptr<plat::View> weak = weak_from_this();
    AnimationTransaction transaction([weak] {
        auto self = std::static_pointer_cast<LoginCountrySelectorView>(weak.lock());
        if (!self) return;
        self->countryCodeTextField_->setWantsLayer(false);
        self->numberTextField_->setWantsLayer(false);
        self->focus(self->selectedCountry_ ? self->numberTextField_ : self->countryCodeTextField_, true);
    });
    addFieldShake(transaction, *countryCodeTextField_);
    addFieldShake(transaction, *numberTextField_);
    transaction.commit();
}

void LoginCountrySelectorView::performBlocking(bool blocking) {
    plat::Color color = blocking ? loginstyle::blockedText() : plat::Color::black();
    countryCodeTextField_->setEnabled(!blocking);
    if (countryNameTextField_) countryNameTextField_->setEnabled(!blocking);
    numberTextField_->setEnabled(!blocking);
    popupButton_->setEnabled(!blocking);
    numberTextField_->setTextColor(color);
    countryCodeTextField_->setTextColor(color);
    if (countryNameTextField_) countryNameTextField_->setTextColor(color);
    if (!blocking) {
        focus(numberTextField_, true);
        later([](LoginCountrySelectorView& view) { view.focus(view.numberTextField_, true); });
    }
    setNeedsDisplay(true);
}

void LoginCountrySelectorView::showEditButton(bool show) {
    std::weak_ptr<plat::View> weak = editTextButton_;
    AnimationTransaction transaction([weak] {
        auto button = weak.lock();
        if (!button) return;
        if (button->layer() && button->layer()->opacity() == 0) button->setHidden(true);
        loginstyle::dropLayerUnlessRetina(*button);
    });
    prepareForAnimation(*editTextButton_);
    plat::Layer* layer = editTextButton_->layer();
    layer->setOpacity(editTextButton_->isHidden() ? 0 : 1);
    editTextButton_->setHidden(false);
    if (show && layer->opacity() == 0)
        transaction.setAnimation(*editTextButton_, OVAnimations::fadeWithDuration(kEditButtonFade, 0, 1), "opacity");
    else if (!show && layer->opacity() != 0)
        transaction.setAnimation(*editTextButton_, OVAnimations::fadeWithDuration(kEditButtonFade, 1, 0), "opacity");
    transaction.commit();
}

}  // namespace lumoro
