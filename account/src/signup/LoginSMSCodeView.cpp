#include "account/signup/LoginSMSCodeView.h"

#include "account/common/AnimationTransaction.h"
#include "account/common/DigitText.h"
#include "account/common/FieldShake.h"
#include "account/common/LocalizedText.h"
#include "account/common/LoginStyle.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/text/TextFieldAdditions.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {
namespace {



}  // namespace

void LoginSMSCodeView::initialize() {
    smsCodeTextField_ = std::make_shared<SignUpTextField>(plat::Rect(120, 20, bounds().width(), 20));
    smsCodeTextField_->setDrawsBackground(false);
    smsCodeTextField_->setPlaceholderPoint({2, 1});
    smsCodeTextField_->setFont(loginstyle::helveticaLight(15));
    smsCodeTextField_->setBordered(false);
    smsCodeTextField_->setBezeled(false);
    addSubview(smsCodeTextField_);
    smsCodeTextField_->setEditingDelegate(std::dynamic_pointer_cast<SignUpTextFieldDelegate>(shared_from_this()));
}

void LoginSMSCodeView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    if (callTextField_) callTextField_->setFrameSize({bounds().width() - 120, bounds().height() - 61});
}

bool LoginSMSCodeView::isValidCode() const { return digittext::characterCount(code()) == kCodeLength; }

void LoginSMSCodeView::controlTextDidChange(SignUpTextField& field) {
    std::string digits = digittext::digitsOf(field.stringValue()).substr(0, kCodeLength);
    if (digits.size() == kCodeLength && oldValue_ != digits) {
        oldValue_ = digits;
        if (auto controller = loginController()) controller->signIn();
    }
    if (field.stringValue() != digits) {
        field.setStringValue(digits);
        textfield::setCursorToEnd(field);
    }
}

bool LoginSMSCodeView::doCommandBySelector(SignUpTextField&, plat::FieldEditor&, const std::string& selector) {
    auto controller = loginController();
    if (selector == "insertNewline:") {
        if (controller) controller->signIn();
        return true;
    }
    if (selector == "cancelOperation:") {
        if (controller) controller->performBackEditAnimation(0.08f);
        return true;
    }
    return false;
}

void LoginSMSCodeView::performShake() {
    plat::beep();
    plat::TextRange selection = textfield::selectedRange(*smsCodeTextField_);
    std::weak_ptr<plat::View> weak = smsCodeTextField_;
    shakeField(*smsCodeTextField_, [weak, selection] {
        auto field = std::static_pointer_cast<SignUpTextField>(weak.lock());
        if (!field) return;
        field->setWantsLayer(false);
        if (plat::Window* w = field->window()) w->makeFirstResponder(field.get());
        textfield::setSelectionRange(*field, selection);
    });
}

void LoginSMSCodeView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    if (plat::GraphicsContext* context = plat::GraphicsContext::current())
        context->fillRect({bounds().width() - 322, 49, 322, 1}, loginstyle::lineColor());
}

void LoginSMSCodeView::performSlideDownWithDuration(float duration) {
    smsCodeTextField_->setPlaceholderAttributedString(plat::AttributedString());
    smsCodeTextField_->setStringValue(std::string());
    oldValue_.reset();
    if (!wantsLayer()) prepareForAnimation(*this);
    if (layer()) layer()->setOpacity(1);
    std::weak_ptr<plat::View> weak = weak_from_this();
    plat::dispatchMainAfter(duration, [weak] {
        auto self = std::static_pointer_cast<LoginSMSCodeView>(weak.lock());
        if (!self) return;
        self->smsCodeTextField_->setPlaceholderAttributedString(loginstyle::placeholder(localizedText("Login.code"), loginstyle::grey()));
        if (plat::Window* w = self->window()) w->makeFirstResponder(self->smsCodeTextField_.get());
        self->smsCodeTextField_->setStringValue(self->smsCodeTextField_->stringValue());
    });
    plat::Point origin = frame().origin;
    setAnimation(*this, OVAnimations::postionWithDuration(duration / 2, origin, {origin.x, origin.y - 50}), "position");
}

void LoginSMSCodeView::focusCodeAtEnd() {
    plat::Window* w = window();
    if (!w) return;
    w->makeFirstResponder(smsCodeTextField_.get());
    textfield::setCursorToEnd(*smsCodeTextField_);
}

void LoginSMSCodeView::performBlocking(bool blocking) {
    plat::Color color = blocking ? loginstyle::blockedText() : plat::Color::black();
    smsCodeTextField_->setEnabled(!blocking);
    smsCodeTextField_->setTextColor(color);
    if (blocking) return;
    focusCodeAtEnd();
    std::weak_ptr<plat::View> weak = weak_from_this();
    plat::dispatchMain([weak] {
        if (auto self = std::static_pointer_cast<LoginSMSCodeView>(weak.lock())) self->focusCodeAtEnd();
    });
}

void LoginSMSCodeView::handleURLClick(const std::string&) {
    if (auto controller = loginController()) controller->sendSmsCode();
}

void LoginSMSCodeView::changeCallTextFieldString(const std::string& text) {
    if (!callTextField_) return;
    callTextField_->setStringValue(text);
    callTextField_->sizeToFit();
}

}  // namespace lumoro
