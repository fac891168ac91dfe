#include "account/login/NewLoginViewController.h"

#include "ReplyReading.h"
#include "account/common/LocalizedText.h"
#include "account/common/LoginStyle.h"
#include "account/login/AccountLinks.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"
#include "service/LogRedactor.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {
namespace {

const plat::Color kDeviceBlue = plat::Color::rgb255(0, 155, 217);
const plat::Color kLightButton = plat::Color::rgb255(240, 240, 240, 0.4);
const plat::Color kErrorColor = plat::Color::rgb255(208, 2, 27);
// The tone of the background picture, shown where the picture does not
// reach or is missing: the light titles of the round buttons need a dark ground.
const plat::Color kPanelColor = plat::Color::rgb255(0x15, 0x30, 0x4B);
// The error line sits on the picture on a light backing of its own.
const plat::Color kErrorBacking = plat::Color::rgb255(255, 255, 255, 0.9);
constexpr const char* kHttpServerLogin = "httpServerLogin";

std::string userInfoText(const NotificationEvent& event, const char* key) {
    if (!event.userInfo) return {};
    if (const plat::Value* value = event.userInfo->get<plat::Value>(key)) {
        if (value->is_string()) return value->get<std::string>();
    }
    if (const std::string* text = event.userInfo->get<std::string>(key)) return *text;
    return {};
}

constexpr const char* kBackgroundImage = "bg_login";

// The background at the density of the screens: the single-density file
// on ordinary screens is a quarter of the double one's pixels to decode
// before the first frame and to keep, and is drawn unscaled.
double backgroundScale() { return plat::largestScreenBackingScale(); }

}  // namespace

NewLoginViewController::NewLoginViewController(plat::Rect frame, const AccountContext* context)
    : OVViewController(frame), context_(context ? *context : AccountContext::shared()) {}

void NewLoginViewController::initialize() {
    setIsNavigationBarHidden(true);
    std::weak_ptr<LoginChainHost> host =
        std::dynamic_pointer_cast<LoginChainHost>(std::static_pointer_cast<OVViewController>(shared_from_this()));
    chain_ = LoginChain::make(LoginChain::Kind::LoginScreen, context_, host);
}

std::function<std::shared_ptr<NewLoginViewController>()> NewLoginViewController::weakSelf() {
    std::weak_ptr<OVViewController> weak = shared_from_this();
    return [weak] { return std::static_pointer_cast<NewLoginViewController>(weak.lock()); };
}

void NewLoginViewController::setMCallBack(std::function<void()> callback) {
    callBack_ = callback;
    chain_->setMCallBack(std::move(callback));
}

// ---- Building ---------------------------------------------------------------

std::shared_ptr<SignUpTextField> NewLoginViewController::makeField(plat::Rect frame, const std::string& placeholder) {
    auto field = std::make_shared<SignUpTextField>(frame);
    field->setBackgroundColor(plat::Color::white(1));
    field->setDrawsBackground(true);
    field->setBordered(false);
    field->setBezeled(false);
    field->setFont(loginstyle::helveticaLight(15));
    field->setPlaceholderAttributedString(loginstyle::placeholder(localizedText(placeholder), loginstyle::grey()));
    field->setEditingDelegate(std::dynamic_pointer_cast<SignUpTextFieldDelegate>(
        std::static_pointer_cast<OVViewController>(shared_from_this())));
    panel_->addSubview(field);
    return field;
}

std::shared_ptr<LoginFormButton> NewLoginViewController::makeButton(plat::Rect frame, const std::string& title,
                                                                    bool filled) {
    auto button = OVView::make<LoginFormButton>(frame);
    button->setTitle(localizedText(title));
    button->setTitleFont(plat::Font::named("HelveticaNeue-Medium", 13));
    button->setTitleColor(plat::Color::white(1));
    button->setFillColor(filled ? kDeviceBlue : kLightButton);
    button->setCornerRadius(filled ? 4 : 20);
    button->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    button->setKeyViewLoop(&keyLoop_);
    panel_->addSubview(button);
    return button;
}

void NewLoginViewController::prefetchArtwork() { prefetchImageNamed(kBackgroundImage, backgroundScale()); }

void NewLoginViewController::loadView() {
    // A login screen is never the guest's temporary login.
    if (context_.store) context_.store->setIsTemporaryLogin(false);
    OVViewController::loadView();
    view()->setBackgroundColor(plat::Color::white(1));
    panel_ = OVView::make(plat::Rect(0, 0, kPanelWidth, kPanelHeight));
    panel_->setBackgroundColor(kPanelColor);
    using namespace plat::Autoresizing;
    panel_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    setCenterByView(*panel_, view().get());
    view()->addSubview(panel_);

    background_ = std::make_shared<plat::ImageView>(plat::Rect(0, 0, kPanelWidth, kPanelHeight));
    background_->setImage(imageNamed(kBackgroundImage, backgroundScale()));
    panel_->addSubview(background_);
    logo_ = std::make_shared<plat::ImageView>(plat::Rect(0, kPanelHeight, 0, 0));
    panel_->addSubview(logo_);
    buildLoginControls();
    popLoginLoading();
    buildModeControls();
    meetingKeyView_ = false;
    keyLoop_.setViews({username_, password_, meetingKey_, loginButton_, joinButton_, registerButton_, modeButton_});
}

void NewLoginViewController::buildLoginControls() {
    username_ = makeField(plat::Rect(150, 120, 200, 20), "User ID/Email/Phone");
    password_ = makeField(plat::Rect(150, 90, 200, 20), "Password");
    password_->setConcealsText(true);

    errorLine_ = OVTextField::defaultTextField();
    errorLine_->setFrame(plat::Rect(60, 66, 380, 18));
    errorLine_->setBezeled(false);
    errorLine_->setFont(plat::Font::named("Helvetica", 13));
    errorLine_->setTextColor(kErrorColor);
    errorLine_->setDrawsBackground(true);
    errorLine_->setBackgroundColor(kErrorBacking);
    errorLine_->setAlignment(plat::TextAlignment::Center);
    errorLine_->setHidden(true);
    panel_->addSubview(errorLine_);

    loginButton_ = makeButton(plat::Rect(150, 25, 200, 40), "Login", true);
    loginButton_->setAction([self = weakSelf()] {
        if (auto screen = self()) screen->doLogin();
    });
    indicator_ = std::make_shared<plat::Spinner>(plat::Rect(5, 5, 30, 30));
    indicator_->setColor(plat::Color::white(1));
    indicator_->setHidden(true);
    loginButton_->addSubview(indicator_);
}

void NewLoginViewController::buildModeControls() {
    registerButton_ = makeButton(plat::Rect(380, 25, 70, 40), "Register", false);
    registerButton_->setAction([self = weakSelf()] {
        if (auto screen = self()) screen->doRegister();
    });
    modeButton_ = makeButton(plat::Rect(380, 95, 70, 40), "meeting", false);
    modeButton_->setAction([self = weakSelf()] {
        if (auto screen = self()) screen->doShowMeetingKeyView();
    });
    meetingKey_ = makeField(plat::Rect(150, 100, 200, 20), "Meeting");
    meetingKey_->setHidden(true);
    joinButton_ = makeButton(plat::Rect(150, 25, 200, 40), "参加会议", true);
    joinButton_->setHidden(true);
    joinButton_->setAction([self = weakSelf()] {
        if (auto screen = self()) screen->doJoinMeetingKey();
    });
}

void NewLoginViewController::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    std::weak_ptr<OVViewController> weak = shared_from_this();
    NotificationCenter::defaultCenter().addObserver(observerToken_, kHttpServerLogin, [weak](const NotificationEvent& event) {
        // The default centre calls on the posting thread; the screen acts on the main one.
        plat::dispatchMain([weak, event] {
            if (auto screen = std::static_pointer_cast<NewLoginViewController>(weak.lock())) screen->doLoginUser(event);
        });
    });
    plat::Window* window = view()->window();
    if (window && !dynamic_cast<plat::TextField*>(window->firstResponder())) {
        KeyViewLoop::focus(meetingKeyView_ ? meetingKey_.get() : username_.get());
    }
}

void NewLoginViewController::viewWillDisappear(bool animated) {
    NotificationCenter::defaultCenter().removeObserver(observerToken_.get());
    OVViewController::viewWillDisappear(animated);
}

// ---- Actions ----------------------------------------------------------------

void NewLoginViewController::popLoginLoading() {
    std::optional<std::string> name = presetName_;
    std::optional<std::string> password = presetPassword_;
    if (!name || !password) {
        std::optional<lumUserInfo> newest = context_.store ? context_.store->getLastLoginUserInfo() : std::nullopt;
        chain_->setUserInfo(newest);
        name = newest ? newest->phoneNumber : std::string();
        password = newest ? newest->userPassword : std::string();
    }
    if (!name->empty()) username_->setStringValue(*name);
    if (!password->empty()) password_->setStringValue(*password);
    if (isLogout_) return;
    LUM_LOG_RAW(plat::log::Level::Info, "fetchDomainAndLogin");
    if (!name->empty() && !password->empty()) fetchDomainAndLogin(*name, *password);
}

void NewLoginViewController::doLogin() {
    if (isBusy()) {
        LUM_LOG_INFO("a login is under way; the button starts no other");
        return;
    }
    const std::string name = username_->stringValue();
    const std::string password = password_->stringValue();
    if (name.empty() || password.empty()) {
        LUM_LOG_RAW(plat::log::Level::Info, "please type username and password...");
        showLoginFailure(LoginFailure::EmptyFields);
        return;
    }
    chain_->setMLoginingIn(false);
    fetchDomainAndLogin(name, password);
}

void NewLoginViewController::fetchDomainAndLogin(const std::string& identifier, const std::string& password) {
    chain_->fetchDomainAndLogin(identifier, password);
}

void NewLoginViewController::doShowMeetingKeyView() {
    meetingKeyView_ = !meetingKeyView_;
    username_->setHidden(meetingKeyView_);
    password_->setHidden(meetingKeyView_);
    loginButton_->setHidden(meetingKeyView_);
    registerButton_->setHidden(meetingKeyView_);
    errorLine_->setHidden(true);
    meetingKey_->setHidden(!meetingKeyView_);
    joinButton_->setHidden(!meetingKeyView_);
    modeButton_->setTitle(localizedText(meetingKeyView_ ? "back" : "meeting"));
    if (view()->window()) KeyViewLoop::focus(meetingKeyView_ ? meetingKey_.get() : username_.get());
}

void NewLoginViewController::doRegister() {
    LUM_LOG_RAW(plat::log::Level::Info, "do register");
    plat::UserDefaults& defaults = context_.defaults ? *context_.defaults : plat::UserDefaults::standard();
    const std::string page = defaults.string(kRegistrationPageKey, kDefaultRegistrationPage);
    if (!plat::workspace::openURL(page)) LUM_LOG_WARN("the registration page \"%s\" could not be opened", page.c_str());
}

void NewLoginViewController::doLoginUser(const NotificationEvent& event) {
    username_->setStringValue(userInfoText(event, "userid"));
    password_->setStringValue(userInfoText(event, "password"));
    doLogin();
    LUM_LOG_RAW(plat::log::Level::Info, "login %s", userInfoText(event, "path").c_str());
}

void NewLoginViewController::doJoinMeetingKey() {
    const std::string key = meetingKey_->stringValue();
    if (key.empty()) {
        LUM_LOG_RAW(plat::log::Level::Info, "please type username and password...");
        return;
    }
    if (context_.store) context_.store->setIsTemporaryLogin(true);
    context_.api->getTemporaryUserWithMeetingKey(key, [self = weakSelf(), key](const plat::Value& reply,
                                                                               const auto& error) {
        auto screen = self();
        // No guest account came: the next sign-in from this screen is the user's own.
        const auto noGuest = [&screen] {
            if (screen && screen->context_.store) screen->context_.store->setIsTemporaryLogin(false);
        };
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "%s", redact::clean(error->message).c_str());
            noGuest();
            if (screen) screen->showJoinRefusal(localizedText("Login.NoConnection"));
            return;
        }
        if (!screen) return;
        if (!reply::statusIsOk(reply)) {
            const std::string code = reply::text(reply, "code");
            if (code == "512") LUM_LOG_RAW(plat::log::Level::Info, "meeting_key  is need.");
            else if (code == "2") LUM_LOG_RAW(plat::log::Level::Info, "meeting no available.");
            noGuest();
            screen->showJoinRefusal(localizedText(code == "2"     ? "Login.MeetingNotRunning"
                                                  : code == "512" ? "Login.MeetingKeyNeeded"
                                                                  : "Login.MeetingRefused"));
            return;
        }
        const plat::Value& results = reply::object(reply, "results");
        screen->fetchDomainAndLogin(reply::text(results, "lumoro_id"), reply::text(results, "password"));
        plat::dispatchMainAfter(screen->context_.timings.meetingJoinDelaySeconds, [self, key] {
            if (auto later = self()) later->requestMeetingInformation(key);
        });
    });
}

void NewLoginViewController::requestMeetingInformation(const std::string& meetingKey) {
    AccountContext context = context_;
    context_.api->getJoinMeetingInfo(meetingKey, [context, meetingKey](const plat::Value& reply, const auto& error) {
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "createMeetingKey error = %s", redact::clean(error->message).c_str());
            return;
        }
        LUM_LOG_RAW(plat::log::Level::Info, "createMeetingKey result = %s", reply::forLog(reply).c_str());
        if (!reply::statusIsOk(reply)) return;
        const std::string host = reply::text(reply::object(reply, "results"), "join_host");
        if (host.empty() || !context.telephony) return;
        int32_t callId = context.telephony->call(host, true, false, false, meetingKey);
        context.accountLinks().openMeetingCallWindow(host, callId, meetingKey);
        Notification::performData(WHATSUP_UPDATE);
    });
}

// ---- What the chain drives ------------------------------------------------------

void NewLoginViewController::loginChainBusy() {
    showError(std::nullopt);
    indicator_->setHidden(false);
    indicator_->startAnimation();
    loginButton_->setEnabled(false);
}

void NewLoginViewController::loginChainIdle() {
    indicator_->stopAnimation();
    indicator_->setHidden(true);
    loginButton_->setEnabled(true);
}

void NewLoginViewController::focusUserNameField() {
    if (view()->window() && !meetingKeyView_) KeyViewLoop::focus(username_.get());
}

void NewLoginViewController::resignFieldFocus() {
    plat::Window* window = view()->window();
    if (!window) return;
    plat::Responder* focused = window->firstResponder();
    if (focused == username_.get() || focused == password_.get()) window->makeFirstResponder(nullptr);
}

std::string NewLoginViewController::userNameFieldText() { return username_->stringValue(); }

std::string NewLoginViewController::passwordFieldText() { return password_->stringValue(); }

std::string NewLoginViewController::failureText(LoginFailure failure) {
    switch (failure) {
        case LoginFailure::EmptyFields: return localizedText("Enter your username and password...");
        case LoginFailure::Refused: return localizedText("Enter correct username and password...");
        case LoginFailure::LookupFailed:
        case LoginFailure::Unreachable:
        case LoginFailure::ProvisioningUnreachable: return localizedText("Login.NoConnection");
        case LoginFailure::NoDomain:
        case LoginFailure::MalformedReply: return localizedText("Login.ServiceError");
    }
    return {};
}

void NewLoginViewController::showLoginFailure(LoginFailure failure) { showError(failureText(failure)); }

void NewLoginViewController::loginSucceeded() {
    if (mainWindowHandler_) mainWindowHandler_();
}

void NewLoginViewController::showError(const std::optional<std::string>& text) {
    if (!errorLine_) return;
    errorLine_->setStringValue(text.value_or(""));
    errorLine_->setHidden(!text || meetingKeyView_);
}

// In the meeting mode too: the line sits between the key and the join button.
void NewLoginViewController::showJoinRefusal(const std::string& text) {
    if (!errorLine_) return;
    LUM_LOG_INFO("the login window says the meeting cannot be joined: %s", text.c_str());
    errorLine_->setStringValue(text);
    errorLine_->setHidden(false);
}

std::optional<std::string> NewLoginViewController::errorText() const {
    if (!errorLine_ || errorLine_->isHidden()) return std::nullopt;
    return errorLine_->stringValue();
}

// ---- Keyboard -------------------------------------------------------------------

void NewLoginViewController::controlTextDidChange(SignUpTextField&) {
    if (!isBusy()) showError(std::nullopt);
}

bool NewLoginViewController::doCommandBySelector(SignUpTextField& field, plat::FieldEditor&,
                                                 const std::string& selector) {
    if (selector == "insertTab:" || selector == "insertBacktab:") {
        keyLoop_.advance(&field, selector == "insertBacktab:");
        return true;
    }
    if (selector == "insertNewline:") {
        if (&field == meetingKey_.get()) doJoinMeetingKey();
        else doLogin();
        return true;
    }
    return false;
}

}  // namespace lumoro
