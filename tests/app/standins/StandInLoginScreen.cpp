#include "StandInLoginScreen.h"

#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "store/sqlBase.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

namespace {

constexpr double kFieldWidth = 300;
constexpr double kFieldHeight = 28;

// A field that hands the keyboard on with Tab, and with Return when it has
// no action of its own.
class LoginField : public plat::TextField {
public:
    using plat::TextField::TextField;
    std::weak_ptr<plat::TextField> next;

    bool controlTextViewDoCommandBySelector(plat::FieldEditor&, const std::string& selector) override {
        const bool tab = selector == "insertTab:" || selector == "insertBacktab:";
        const bool enter = selector == "insertNewline:" && !action();
        if (!tab && !enter) return false;
        auto to = next.lock();
        if (to && window()) window()->makeFirstResponder(to.get());
        return true;
    }
};

plat::AttributedString placeholder(const std::string& key) {
    plat::TextStyle style;
    style.font = plat::Font::named("HelveticaNeue", 13);
    style.foregroundColor = plat::Color::rgb255(174, 174, 174);
    return plat::AttributedString(LocalizedStringTable::lookup(key), style);
}

std::shared_ptr<LoginField> field(const std::string& placeholderKey, double x, double y) {
    auto made = std::make_shared<LoginField>(plat::Rect(x, y, kFieldWidth, kFieldHeight));
    made->setFont(plat::Font::named("HelveticaNeue", 14));
    made->setBordered(true);
    made->setPlaceholderAttributedString(placeholder(placeholderKey));
    made->setAutoresizingMask(plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin |
                              plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin);
    return made;
}

std::shared_ptr<plat::TextField> line(const std::string& text, double size, double y, double width) {
    auto label = OVTextField::defaultTextField();
    label->setBezeled(false);
    label->setFont(plat::Font::named("HelveticaNeue", size));
    label->setAlignment(plat::TextAlignment::Center);
    label->setStringValue(text);
    label->setFrame({0, y, width, size + 8});
    label->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::MinYMargin |
                               plat::Autoresizing::MaxYMargin);
    return label;
}

}  // namespace

StandInLoginScreen::StandInLoginScreen(plat::Rect frame, std::shared_ptr<StandInLoginChain> chain, sqlBase* store)
    : OVViewController(frame), chain_(std::move(chain)), store_(store) {}

void StandInLoginScreen::loadView() {
    const plat::Rect frame = frameInit();
    auto root = OVView::make(frame);
    root->setBackgroundColor(plat::Color::white(1));
    const double x = (frame.width() - kFieldWidth) / 2;
    const double top = frame.height();
    auto title = line(LocalizedStringTable::lookup("Login.Title"), 17, top - 62, frame.width());
    auto user = field("Login.UserName", x, top - 118);
    auto password = field("Login.Password", x, top - 156);
    password->setConcealsText(true);
    user->next = password;
    password->next = user;
    password->setAction([this] { doLogin(); });
    button_ = std::make_shared<plat::PushButton>(plat::Rect(x, top - 204, kFieldWidth, 32));
    button_->setTitle(LocalizedStringTable::lookup("Login.SignIn"));
    button_->setAction([this] { doLogin(); });
    button_->setAutoresizingMask(plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin |
                                 plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin);
    status_ = line({}, 12, top - 240, frame.width());
    status_->setTextColor(plat::Color::rgb255(200, 60, 50));
    userName_ = user;
    password_ = password;
    for (const plat::ViewPtr& view : {plat::ViewPtr(title), plat::ViewPtr(user), plat::ViewPtr(password),
                                      plat::ViewPtr(button_), plat::ViewPtr(status_)})
        root->addSubview(view);
    setView(root);
}

void StandInLoginScreen::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    // The screen appears before its window is put together: the focus and
    // the sign-in from the stored account wait for the window.
    std::weak_ptr<OVViewController> weak = shared_from_this();
    plat::dispatchMain([weak] {
        auto self = std::static_pointer_cast<StandInLoginScreen>(weak.lock());
        if (!self) return;
        if (plat::Window* window = self->view()->window()) window->makeFirstResponder(self->userName_.get());
        if (self->autoLoginTried_) return;
        self->autoLoginTried_ = true;
        self->signInFromStoredAccount();
    });
}

void StandInLoginScreen::signInFromStoredAccount() {
    sqlBase& store = store_ ? *store_ : sqlBase::shareMyDdataBase();
    auto account = store.getLastLoginUserInfo();
    if (!account || account->phoneNumber.empty() || account->userPassword.empty()) return;
    const std::string identifier = account->loginType == 7   ? account->email
                                   : account->loginType == 8 ? account->phoneNumber
                                                             : account->userName;
    userName_->setStringValue(identifier);
    password_->setStringValue(account->userPassword);
    doLogin();
}

void StandInLoginScreen::setBusy(bool busy, const std::string& status) {
    button_->setEnabled(!busy);
    userName_->setEnabled(!busy);
    password_->setEnabled(!busy);
    status_->setTextColor(busy ? plat::Color::rgb255(120, 120, 120) : plat::Color::rgb255(200, 60, 50));
    status_->setStringValue(status);
}

void StandInLoginScreen::doLogin() {
    if (plat::Window* window = view()->window()) window->makeFirstResponder(nullptr);
    const std::string name = userName_->stringValue();
    const std::string password = password_->stringValue();
    if (name.empty() || password.empty()) {
        LUM_LOG_RAW(plat::log::Level::Info, "please type username and password...");
        status_->setStringValue(LocalizedStringTable::lookup("Login.Empty"));
        return;
    }
    std::weak_ptr<OVViewController> weak = shared_from_this();
    const bool started = chain_->start(name, password, [weak](StandInLoginChain::Outcome outcome) {
        auto self = std::static_pointer_cast<StandInLoginScreen>(weak.lock());
        if (!self) return;
        switch (outcome) {
            case StandInLoginChain::Outcome::SignedIn: self->setBusy(false, {}); break;
            case StandInLoginChain::Outcome::Refused:
                self->setBusy(false, LocalizedStringTable::lookup("Login.Failed"));
                break;
            case StandInLoginChain::Outcome::Unreachable:
                self->setBusy(false, LocalizedStringTable::lookup("Login.NoService"));
                break;
        }
    });
    if (started) setBusy(true, LocalizedStringTable::lookup("Login.Signing"));
}

StandInLoginScreens::StandInLoginScreens(StandInLoginChain::Links links, sqlBase* store)
    : chain_(std::make_shared<StandInLoginChain>(std::move(links))), store_(store) {}

OVViewControllerPtr StandInLoginScreens::makeLoginScreen(plat::Rect frame) {
    return OVViewController::make<StandInLoginScreen>(frame, chain_, store_);
}

bool StandInLoginScreens::isSigningIn(OVViewController& screen) const {
    auto* login = dynamic_cast<StandInLoginScreen*>(&screen);
    return login && login->mLoginingIn();
}

void StandInLoginScreens::doLogin(OVViewController& screen) {
    if (auto* login = dynamic_cast<StandInLoginScreen*>(&screen)) login->doLogin();
}

}  // namespace lumoro
