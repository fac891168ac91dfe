#include "account/signup/PhoneSignUpViewController.h"

#include "account/common/DigitText.h"
#include "account/common/LocalizedText.h"
#include "account/countries/PhoneNumberFormatter.h"
#include "account/countries/_ountriesManager.h"
#include "account/signup/SignUpReply.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "uikit/screens/OVNavigationController.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {
namespace {

const plat::Size kPanelSize{436, 290};
const plat::Rect kCodeViewStart{0, 150, 436, 60};
constexpr double kFooterHeight = 30;

}  // namespace

PhoneSignUpViewController::PhoneSignUpViewController(plat::Rect frame, lumRestfulAPI* api,
                                                     const _ountriesManager* countries)
    : OVViewController(frame), api_(api ? *api : lumRestfulAPI::shareRestfulAPI()), countries_(countries) {}

void PhoneSignUpViewController::initialize() { setIsNavigationBarHidden(true); }

std::function<std::shared_ptr<PhoneSignUpViewController>()> PhoneSignUpViewController::weakSelf() {
    std::weak_ptr<OVViewController> weak = shared_from_this();
    return [weak] { return std::static_pointer_cast<PhoneSignUpViewController>(weak.lock()); };
}

void PhoneSignUpViewController::loadView() {
    OVViewController::loadView();
    auto controller = std::dynamic_pointer_cast<SignUpLoginController>(shared_from_this());
    panel_ = OVView::make(plat::Rect({0, 0}, kPanelSize));
    setCenterByView(*panel_, view().get());
    using namespace plat::Autoresizing;
    panel_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    view()->addSubview(panel_);

    selector_ = OVView::make<LoginCountrySelectorView>(plat::Rect(0, 190, 436, 90), countries_);
    selector_->setLoginController(controller);
    panel_->addSubview(selector_);

    codeView_ = OVView::make<LoginSMSCodeView>(kCodeViewStart);
    codeView_->setLoginController(controller);
    codeView_->setHidden(true);
    panel_->addSubview(codeView_);

    bottomView_ = OVView::make<LoginBottomView>(plat::Rect(0, 45, 436, LoginBottomView::kMessageHeight));
    bottomView_->setLoginController(controller);
    panel_->addSubview(bottomView_);

    buttonView_ = OVView::make<LoginButtonAndErrorView>(plat::Rect(114, 0, 322, 40));
    buttonView_->setButtonText(localizedText("Login.SendCode"));
    buttonView_->setHasImage(true);
    buttonView_->textButton()->setTapBlock([self = weakSelf()] {
        auto screen = self();
        if (!screen) return;
        if (screen->stage_ == Stage::Number) screen->getSMSCode();
        else screen->signIn();
    });
    panel_->addSubview(buttonView_);

    footer_ = OVView::make<PBXLoginFooterView>(plat::Rect(0, 0, view()->bounds().width(), kFooterHeight));
    footer_->setAutoresizingMask(WidthSizable | MaxYMargin);
    view()->addSubview(footer_);
}

bool PhoneSignUpViewController::numberCanBeSent() const {
    if (!selector_->isValidPhoneNumber()) return false;
    std::string shown = selector_->phoneNumber();
    if (shown == "+42") return true;
    const CountryItem* country = selector_->selectedCountry();
    if (country && country->countryCode == _ountriesManager::kTestCountryCode) return true;
    return PhoneNumberFormatter::isValidPhoneNumber(PhoneNumberFormatter::normalized(shown));
}

void PhoneSignUpViewController::showError(const std::string& reason) { buttonView_->showErrorWithText(reason); }

void PhoneSignUpViewController::setBusy(bool busy) {
    if (busy) buttonView_->prepareForLoading();
    else buttonView_->loadingSuccess();
}

void PhoneSignUpViewController::requestCode(Done done) {
    busy_ = true;
    api_.requestVerifyPhone(phone_, [self = weakSelf(), done](const plat::Value& reply,
                                                            const std::optional<RestError>& error) {
        auto screen = self();
        if (!screen) return;
        screen->busy_ = false;
        SignUpReply judged = SignUpReply::judge(reply, error);
        done(judged.ok, judged.reason);
    });
}

void PhoneSignUpViewController::getSMSCode() {
    if (busy_ || stage_ != Stage::Number) return;
    if (!numberCanBeSent()) {
        selector_->performShake();
        showError(localizedText("Login.InvalidPhoneNumber"));
        return;
    }
    phone_ = PhoneNumberFormatter::normalized(selector_->phoneNumber());
    selector_->performBlocking(true);
    setBusy(true);
    requestCode([self = weakSelf()](bool ok, const std::string& reason) {
        auto screen = self();
        if (!screen) return;
        screen->setBusy(false);
        screen->selector_->performBlocking(false);
        if (ok) {
            screen->enterCodeStage();
            return;
        }
        screen->selector_->performShake();
        screen->showError(reason);
    });
}

void PhoneSignUpViewController::enterCodeStage() {
    stage_ = Stage::Code;
    selector_->performBlocking(true);
    selector_->showEditButton(true);
    buttonView_->setButtonText(localizedText("Login.SignIn"));
    buttonView_->showErrorWithText(std::nullopt);
    codeView_->setFrame(kCodeViewStart);
    codeView_->setHidden(false);
    codeView_->performSlideDownWithDuration(kSlideDuration);
    bottomView_->startTimer(kCallCountdownSeconds);
}

void PhoneSignUpViewController::signIn() {
    if (busy_ || stage_ != Stage::Code) return;
    std::string code = digittext::digitsOf(codeView_->code()).substr(0, LoginSMSCodeView::kCodeLength);
    if (code.size() != LoginSMSCodeView::kCodeLength) {
        codeView_->performShake();
        showError(localizedText("Login.InvalidCode"));
        return;
    }
    busy_ = true;
    codeView_->performBlocking(true);
    setBusy(true);
    api_.submitVerifyPhone(phone_, code, [self = weakSelf(), code](const plat::Value& reply,
                                                                   const std::optional<RestError>& error) {
        auto screen = self();
        if (!screen) return;
        screen->busy_ = false;
        screen->setBusy(false);
        screen->codeView_->performBlocking(false);
        SignUpReply judged = SignUpReply::judge(reply, error);
        if (judged.ok) {
            screen->codeAccepted(code, SignUpReply::text(reply, "key"));
            return;
        }
        screen->codeView_->performShake();
        screen->showError(judged.reason);
    });
}

void PhoneSignUpViewController::codeAccepted(const std::string& code, const std::string& codeHash) {
    bottomView_->stopTimer();
    buttonView_->showErrorWithText(std::nullopt);
    registration_ = OVViewController::make<RegistrationViewController>(frameInit());
    registration_->setPhoneNumber(phone_);
    registration_->setPhone_code(code);
    registration_->setPhone_code_hash(codeHash);
    registration_->setSignUpBlock([self = weakSelf()](const RegistrationDetails& details) {
        auto screen = self();
        if (screen && screen->registrationHandler_) screen->registrationHandler_(details);
    });
    if (OVNavigationController* navigation = navigationViewController())
        navigation->pushViewController(registration_, true);
    else
        LUM_LOG_WARN("phone sign-up screen is on no navigation stack; the registration screen is not shown");
}

void PhoneSignUpViewController::sendSmsCode() {
    if (busy_ || stage_ != Stage::Code) return;
    requestCode([self = weakSelf()](bool ok, const std::string& reason) {
        auto screen = self();
        if (!screen) return;
        if (!ok) {
            screen->showError(reason);
            return;
        }
        screen->buttonView_->showErrorWithText(std::nullopt);
        screen->bottomView_->startTimer(kCallCountdownSeconds);
    });
}

void PhoneSignUpViewController::sendCallRequest() {
    if (busy_ || stage_ != Stage::Code) return;
    LUM_LOG_INFO("the service offers no call-back delivery; asking for the code once more");
    requestCode([self = weakSelf()](bool ok, const std::string& reason) {
        auto screen = self();
        if (!screen) return;
        if (ok) screen->bottomView_->setIsAppCodeSent(true);
        else screen->showError(reason);
    });
}

void PhoneSignUpViewController::performBackEditAnimation(float) {
    if (busy_) return;
    stage_ = Stage::Number;
    bottomView_->stopTimer();
    codeView_->setHidden(true);
    selector_->showEditButton(false);
    selector_->performBlocking(false);
    buttonView_->setButtonText(localizedText("Login.SendCode"));
    buttonView_->showErrorWithText(std::nullopt);
}

}  // namespace lumoro
