/*
 * Gives the rest of the app one way to reach the main window's panes, and keeps the account's
 * online flag with its two timers. The static lookups walk from the app delegate through the main
 * window to a pane and return null as soon as a link in that chain is absent, so calls made too
 * early do nothing. The timers are shared with callbacks on the stage queue, hence timerMutex_
 * around each use of them.
 */
#include "app/Sorvanta.h"

#include <cctype>
#include <cstdlib>

#include "account/tab/SettingsWindowController.h"
#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/neighbours/ShellChat.h"
#include "foundation/Notification.h"
#include "foundation/SVTimer.h"
#include "platform/core/Log.h"
#include "store/SettingsArchiver.h"
#include "uikit/animation/StageQueue.h"

namespace lumoro {

Sorvanta::Sorvanta(SettingsArchiver* settings) : settings_(settings) {}

// Both timers' callbacks capture this object, so they are stopped before its members go away.
Sorvanta::~Sorvanta() {
    std::lock_guard lock(timerMutex_);
    if (accountStatusTimer_) accountStatusTimer_->invalidate();
    if (accountOfflineStatusTimer_) accountOfflineStatusTimer_->invalidate();
}

// ---- Class operations ----

AppDelegate* Sorvanta::delegate() { return AppDelegate::shared(); }

// The instance belongs to the app delegate, not to this class, and exists only while there is a
// delegate.
Sorvanta* Sorvanta::sharedInstance() {
    AppDelegate* app = delegate();
    return app ? &app->sorvanta() : nullptr;
}

MainViewController* Sorvanta::mainViewController() {
    AppDelegate* app = delegate();
    MainWindow* window = app ? app->mainWindow() : nullptr;
    return window ? window->mainViewController() : nullptr;
}

RightPane* Sorvanta::rightViewController() {
    MainViewController* main = mainViewController();
    return main ? main->rightViewController() : nullptr;
}

LeftPane* Sorvanta::leftViewController() {
    MainViewController* main = mainViewController();
    return main ? main->leftViewController() : nullptr;
}

SettingsWindowController* Sorvanta::settingsWindowController() {
    MainViewController* main = mainViewController();
    return main ? main->settingsWindowController() : nullptr;
}

void Sorvanta::showSettingsWindow(int32_t action) {
    if (SettingsWindowController* settings = settingsWindowController()) settings->showWindowWithAction(action);
}

void Sorvanta::drop() {
    if (RightPane* pane = rightViewController()) pane->drop();
}

// ---- Screens ----

void Sorvanta::makeFirstController(const std::shared_ptr<OVViewController>& controller) {
    firstController_.setViewController(controller);
}

void Sorvanta::showMessagesWithUser(const ChatUserRef& user, std::any sender) {
    if (RightPane* pane = rightViewController()) pane->showConversation(user, std::move(sender));
}

void Sorvanta::showUserInfoWithUser(const std::optional<ChatUserRef>& user) {
    if (!user) {
        LUM_LOG_ERROR("User nil");
        return;
    }
    RightPane* pane = rightViewController();
    if (!pane) return;
    pane->showUserInfoPage(*user);
    // The delegate needs no check here: a pane was found above, and that lookup already went
    // through it. Clearing the first responder takes the keyboard focus off the view that had it.
    if (MainWindow* window = delegate()->mainWindow()) window->makeFirstResponder(nullptr);
}

// An unknown id, or no chat service, becomes an empty user, which the method above logs and
// ignores.
void Sorvanta::showUserInfoWithUserId(int32_t userId) {
    AppDelegate* app = delegate();
    ShellChat* chat = app ? app->context().chat : nullptr;
    showUserInfoWithUser(chat ? chat->userWithId(userId) : std::nullopt);
}

void Sorvanta::showNotSelectedDialog() {
    if (RightPane* pane = rightViewController()) pane->showNotSelectedDialog();
}

void Sorvanta::hideModalView(bool hide, bool animated) {
    if (RightPane* pane = rightViewController()) pane->hideModalView(hide, animated);
}

void Sorvanta::navigationGoBack() {
    if (RightPane* pane = rightViewController()) pane->navigationGoBack();
}

bool Sorvanta::isModalViewActive() {
    RightPane* pane = rightViewController();
    return pane && pane->isModalViewActive();
}

// ---- Online flag ----

bool Sorvanta::stayOnlineSet() const {
    // Settings given to the constructor take precedence over the shared ones.
    SettingsArchiver& settings = settings_ ? *settings_ : SettingsArchiver::instance();
    return settings.checkMaskedSetting(kStayOnlineFlag);
}

void Sorvanta::setIsOnline(bool online) {
    online_ = online;
    Notification::performData(USER_ONLINE_CHANGED);
}

bool Sorvanta::canBeOnline() const { return windowActive_ || stayOnlineSet(); }

void Sorvanta::setAccountOnline() {
    // This exit comes before the lock, so the listeners that setIsOnline() notifies run without
    // timerMutex_ held.
    if (!canBeOnline()) {
        setIsOnline(false);
        return;
    }
    std::lock_guard lock(timerMutex_);
    // Being able to be online cancels a pending switch to offline.
    if (accountOfflineStatusTimer_) accountOfflineStatusTimer_->invalidate();
    accountOfflineStatusTimer_.reset();
}

// With false it starts the delay, and with true it ends it by clearing the timer; the timer's own
// callback passes true. Nothing happens in either case while the setting to stay online is on.
void Sorvanta::setAccountOffline(bool flag) {
    if (stayOnlineSet()) return;
    std::lock_guard lock(timerMutex_);
    if (flag) {
        if (accountOfflineStatusTimer_) accountOfflineStatusTimer_->invalidate();
        accountOfflineStatusTimer_.reset();
        return;
    }
    // A running delay is left alone, so repeated calls do not push its end further away.
    if (accountOfflineStatusTimer_) return;
    accountOfflineStatusTimer_ = SVTimer::create(
        kOfflineDelaySeconds, false,
        [this] {
            setAccountOffline(true);
        },
        stageQueue());
    accountOfflineStatusTimer_->start();
}

void Sorvanta::protocolUpdated() {
    std::lock_guard lock(timerMutex_);
    // The earlier check is stopped before it is replaced, so repeated updates never leave two of
    // them running.
    if (accountStatusTimer_) accountStatusTimer_->invalidate();
    accountStatusTimer_ = SVTimer::create(
        kOnlineCheckSeconds, true,
        [this] {
            online_ = false;
            setAccountOnline();
        },
        stageQueue());
    accountStatusTimer_->start();
}

bool Sorvanta::hasOfflineTimer() const {
    std::lock_guard lock(timerMutex_);
    return accountOfflineStatusTimer_ != nullptr;
}

bool Sorvanta::hasOnlineCheckTimer() const {
    std::lock_guard lock(timerMutex_);
    return accountStatusTimer_ != nullptr;
}

// ---- Plain functions ----

Sorvanta* SorvantaInstance() { return Sorvanta::sharedInstance(); }

// Skips leading white space, one sign and any zeros, then looks at a single character. " +01" is
// true because of the 1 and "yes" because of the y, while "000", "no" and an empty text are false.
// The cast to unsigned char is needed because isspace() is undefined for negative values.
bool textReadsTrue(const char* text) {
    if (!text) return false;
    const char* c = text;
    while (std::isspace(static_cast<unsigned char>(*c))) ++c;
    if (*c == '+' || *c == '-') ++c;
    while (*c == '0') ++c;
    return *c == 'Y' || *c == 'y' || *c == 'T' || *c == 't' || (*c >= '1' && *c <= '9');
}

// An unset variable gives a null pointer, which reads as false.
bool isTestServer() { return textReadsTrue(std::getenv("test_server")); }

std::string appName() { return isTestServer() ? "sorvanta-test-server" : "Lumoro Phone"; }

}  // namespace lumoro
