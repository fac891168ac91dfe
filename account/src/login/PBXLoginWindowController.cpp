#include "account/login/PBXLoginWindowController.h"

#include "ChainSteps.h"
#include "account/common/LocalizedText.h"
#include "account/common/LoginStyle.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/Layer.h"
#include "uikit/screens/PBXAlertWindowController.h"
#include "uikit/views/OVView.h"

namespace lumoro {
namespace {

const plat::Size kContentSize{300, 360};
constexpr double kAvatarSize = 80;
const plat::Color kPbxLoginBlue = plat::Color::rgb255(0, 155, 217);

}  // namespace

std::shared_ptr<PBXLoginWindowController> PBXLoginWindowController::make(const AccountContext* context) {
    auto controller = std::make_shared<PBXLoginWindowController>(context ? *context : AccountContext::shared());
    controller->chain_ = LoginChain::make(LoginChain::Kind::PbxWindow, controller->context_,
                                          std::static_pointer_cast<LoginChainHost>(controller));
    return controller;
}

PBXLoginWindowController::PBXLoginWindowController(const AccountContext& context) : context_(context) {}

PBXLoginWindowController::~PBXLoginWindowController() {
    if (auto* window = dynamic_cast<PBXLoginWindow*>(isWindowLoaded() ? this->window() : nullptr))
        window->setLoginWindowController(nullptr);
}

PBXLoginWindow* PBXLoginWindowController::loginWindow() { return dynamic_cast<PBXLoginWindow*>(window()); }

std::shared_ptr<SignUpTextField> PBXLoginWindowController::makeField(plat::Rect frame, const std::string& placeholder) {
    auto field = std::make_shared<SignUpTextField>(frame);
    field->setBordered(true);
    field->setBezeled(false);
    field->setFont(loginstyle::helveticaLight(15));
    field->setPlaceholderAttributedString(loginstyle::placeholder(localizedText(placeholder), loginstyle::grey()));
    field->setEditingDelegate(std::static_pointer_cast<SignUpTextFieldDelegate>(shared_from_this()));
    return field;
}

// The layout a designer would give the window: avatar, the two fields, the
// button with the indicator over it, and the online-state menu button.
std::unique_ptr<plat::Window> PBXLoginWindowController::loadWindow() {
    auto window = std::make_unique<PBXLoginWindow>(plat::Rect({0, 0}, kContentSize),
                                                   plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    window->setTitle(localizedText("App.Name"));
    window->setLoginWindowController(this);
    plat::View* content = window->contentView();

    avatar_ = std::make_shared<plat::ImageView>(plat::Rect((kContentSize.width - kAvatarSize) / 2, 250, kAvatarSize, kAvatarSize));
    avatar_->setWantsLayer(true);
    avatar_->layer()->setMasksToBounds(true);
    avatar_->layer()->setCornerRadius(kAvatarSize / 2);
    content->addSubview(avatar_);

    onlineButton_ = OVView::make<LoginFormButton>(plat::Rect(200, 250, 70, 24));
    onlineButton_->setTitle(localizedText("Online"));
    onlineButton_->setCornerRadius(12);
    onlineButton_->setKeyViewLoop(&keyLoop_);
    content->addSubview(onlineButton_);
    onlineMenu_ = plat::Menu::make();
    for (auto [title, tag] : {std::pair{"Online", kOnlineTag}, std::pair{"Offline", kOfflineTag}}) {
        auto item = plat::MenuItem::make(localizedText(title));
        item->setTag(tag);
        std::weak_ptr<PBXLoginWindowController> weak = weak_from_this();
        item->setAction([weak, tag = tag](std::any) {
            if (auto self = weak.lock()) self->changeOnlineState(tag);
        });
        onlineMenu_->addItem(item);
    }
    std::weak_ptr<PBXLoginWindowController> weak = weak_from_this();
    onlineButton_->setAction([weak] {
        if (auto self = weak.lock()) self->showOnlineChangedMenu(*self->onlineButton_);
    });

    userName_ = makeField(plat::Rect(50, 190, 200, 24), "User ID/Email/Phone");
    password_ = makeField(plat::Rect(50, 150, 200, 24), "Password");
    password_->setConcealsText(true);
    content->addSubview(userName_);
    content->addSubview(password_);

    loginButton_ = OVView::make<LoginFormButton>(plat::Rect(50, 90, 200, 40));
    loginButton_->setTitle(localizedText("Login"));
    loginButton_->setFillColor(kPbxLoginBlue);
    loginButton_->setKeyViewLoop(&keyLoop_);
    loginButton_->setAction([weak] {
        if (auto self = weak.lock()) self->login();
    });
    content->addSubview(loginButton_);
    loading_ = std::make_shared<plat::Spinner>(plat::Rect(135, 95, 30, 30));
    content->addSubview(loading_);

    keyLoop_.setViews({userName_, password_, loginButton_, onlineButton_});
    return window;
}

void PBXLoginWindowController::centreWindow() {
    plat::Rect screen = plat::BorderlessWindow::mainScreenFrame();
    plat::Window* w = window();
    plat::Size size = w->contentRect().size;
    w->setFrameOrigin({std::round(screen.origin.x + (screen.size.width - size.width) / 2),
                       std::round(screen.origin.y + (screen.size.height - size.height) / 2)});
}

void PBXLoginWindowController::windowDidLoad() {
    loading_->setHidden(true);
    loginButton_->setHidden(false);
    avatar_->setImage(imageNamed("AppIcon"));
    plat::UserDefaults& defaults = context_.defaults ? *context_.defaults : plat::UserDefaults::standard();
    const std::string name = defaults.string("username");
    const std::string remembered = remembered_password::find(context_, name);
    if (!name.empty() && !remembered.empty()) {
        userName_->setStringValue(name);
        password_->setStringValue(remembered);
    }
    centreWindow();
    KeyViewLoop::focus(userName_.get());
}

void PBXLoginWindowController::showAlert(const std::string& text) {
    PBXAlertWindowController::defaultControler().showAlertWindow(window(), localizedText("Alert"), text,
                                                                 localizedText("OK"), "", "");
}

void PBXLoginWindowController::login() {
    if (chain_->isRunning()) {
        LUM_LOG_INFO("a login of this window is under way; it starts no other");
        return;
    }
    if (userName_->stringValue().empty() || password_->stringValue().empty()) {
        showAlert(localizedText("Enter your username and password..."));
        return;
    }
    chain_->setMLoginingIn(false);
    chain_->fetchDomainAndLogin(userName_->stringValue(), password_->stringValue());
}

void PBXLoginWindowController::showOnlineChangedMenu(plat::View& sender) {
    plat::Rect frame = sender.frame();
    plat::Point origin = sender.superview() ? sender.superview()->convertPointToWindow(frame.origin) : frame.origin;
    plat::Menu::popUpContextMenu(*onlineMenu_, {origin.x - 34, origin.y - 4}, sender);
}

void PBXLoginWindowController::changeOnlineState(long tag) {
    if (tag == kOnlineTag) LUM_LOG_RAW(plat::log::Level::Info, "changed status to online...");
    else if (tag == kOfflineTag) LUM_LOG_RAW(plat::log::Level::Info, "changed status to offline...");
}

// ---- What the chain drives ------------------------------------------------------

void PBXLoginWindowController::loginChainBusy() {
    loginButton_->setHidden(true);
    loading_->setHidden(false);
    loading_->startAnimation();
}

void PBXLoginWindowController::loginChainIdle() {
    loading_->stopAnimation();
    loading_->setHidden(true);
    loginButton_->setHidden(false);
}

void PBXLoginWindowController::focusUserNameField() {
    if (isWindowLoaded()) KeyViewLoop::focus(userName_.get());
}

void PBXLoginWindowController::resignFieldFocus() {
    if (!isWindowLoaded()) return;
    plat::Responder* focused = window()->firstResponder();
    if (focused == userName_.get() || focused == password_.get()) window()->makeFirstResponder(nullptr);
}

std::string PBXLoginWindowController::userNameFieldText() { return userName_->stringValue(); }

std::string PBXLoginWindowController::passwordFieldText() { return password_->stringValue(); }

void PBXLoginWindowController::showLoginFailure(LoginFailure failure) {
    switch (failure) {
        case LoginFailure::EmptyFields: showAlert(localizedText("Enter your username and password...")); break;
        case LoginFailure::LookupFailed:
        case LoginFailure::Unreachable:
        case LoginFailure::Refused: showAlert(localizedText("Enter correct username and password...")); break;
        case LoginFailure::NoDomain:
        case LoginFailure::MalformedReply: showAlert(localizedText("Login.ServiceError")); break;
        case LoginFailure::ProvisioningUnreachable: break;  // the form is reset, no alert
    }
}

void PBXLoginWindowController::loginSucceeded() {
    if (isWindowLoaded()) window()->close();
    if (mainWindowHandler_) mainWindowHandler_();
}

// ---- Keyboard -------------------------------------------------------------------

void PBXLoginWindowController::controlTextDidChange(SignUpTextField& field) {
    if (&field == userName_.get()) avatar_->setImage(imageNamed("AppIcon"));
}

bool PBXLoginWindowController::doCommandBySelector(SignUpTextField& field, plat::FieldEditor&,
                                                   const std::string& selector) {
    if (selector == "insertNewline:") {
        login();
        return true;
    }
    if (selector == "insertTab:" || selector == "insertBacktab:") {
        keyLoop_.advance(&field, selector == "insertBacktab:");
        return true;
    }
    return false;
}

}  // namespace lumoro
