// The delegate's life cycle: construction, activation and hiding, the
// keep-alive step, the quit rule and the switch between the two windows.

#include "app/AppDelegate.h"

#include "app/AgentStatusMenu.h"
#include "app/KeyAndMouseRouter.h"
#include "app/KitShellBridge.h"
#include "app/MainWindowToolbar.h"
#include "app/SorvantaRoutedPanes.h"
#include "app/ToolbarActions.h"
#include "app/LoginWindow.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/neighbours/ShellCallScreens.h"
#include "app/neighbours/ShellChat.h"
#include "foundation/LocalizedStringTable.h"
#include "app/neighbours/ShellTelephony.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ActivationCenter.h"
#include "platform/ui/WindowOrdering.h"
#include "service/control/ControlServer.h"
#include "store/sqlBase.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/text/OVMainWindowSource.h"

namespace lumoro {

namespace {
AppDelegate* gDelegate = nullptr;
}

AppDelegate::AppDelegate(ShellContext context)
    : context_(std::move(context)), sorvanta_(std::make_unique<Sorvanta>()), kitShell_(std::make_shared<KitShellBridge>()) {
    gDelegate = this;
    mainMenu_ = makeMainMenu(sorvanta_->firstController(), [this] { terminate(); });
    setKitShell(kitShell_);
    setMainWindowSource([] { return gDelegate ? static_cast<plat::Window*>(gDelegate->mainWindow()) : nullptr; });
}

AppDelegate::~AppDelegate() {
    for (auto token : activationTokens_) plat::ActivationCenter::removeObserver(token);
    plat::NetworkReachability::shared().setChangeHandler(nullptr);
    if (controlServer_) controlServer_->stop();
    releaseWindows();
    closedWindows_.clear();
    setMainWindowSource(nullptr);
    setKitShell(nullptr);
    gDelegate = nullptr;
}

AppDelegate* AppDelegate::shared() { return gDelegate; }

sqlBase& AppDelegate::store() {
    if (!context_.store) context_.store = &sqlBase::shareMyDdataBase();
    return *context_.store;
}

// ---- Activation, hiding, keep-alive ----

void AppDelegate::observeActivation() {
    activationTokens_.push_back(plat::ActivationCenter::observeApplicationBecomeActive([this] { applicationDidBecomeActive(); }));
    activationTokens_.push_back(plat::ActivationCenter::observeApplicationResignActive([this] { applicationDidResignActive(); }));
    activationTokens_.push_back(plat::ActivationCenter::observeApplicationHide([this] { applicationDidHide(); }));
}

void AppDelegate::applicationDidBecomeActive() {
    sorvanta_->setIsWindowActive(true);
    if (context_.telephony) context_.telephony->enterForeground();
    keepAlive();
}

void AppDelegate::applicationDidResignActive() {
    // The flag tells the online logic whether a window of ours is in front.
    sorvanta_->setIsWindowActive(false);
}

void AppDelegate::applicationDidHide() {
    plat::dispatchMainSync([this] { keepAlive(); });
    LUM_LOG_RAW(plat::log::Level::Info, "applicationDidEnterBackground()");
    if (context_.telephony) context_.telephony->enterBackground();
}

void AppDelegate::keepAlive() {
    LUM_LOG_RAW(plat::log::Level::Info, "dispatch keepAlive in global queue...");
    if (!context_.telephony || !context_.telephony->checkRegisterAndKeepAlive()) return;
    // Our SIP stack takes requests from any thread through its own queue, so
    // the calling thread needs no registration with it.
    if (context_.engineKeepAlive) context_.engineKeepAlive(600);
}

void AppDelegate::changeNetworkStatus() {
    auto& reachability = plat::NetworkReachability::shared();
    reachability.setChangeHandler([](plat::ReachabilityStatus status) {
        if (gDelegate) gDelegate->networkStatusChanged(status);
    });
    if (context_.monitorNetwork) reachability.startMonitoring();
}

void AppDelegate::networkStatusChanged(plat::ReachabilityStatus status) {
    const char* text = "未知网络";
    switch (status) {
        case plat::ReachabilityStatus::NotDetermined: text = "未知网络"; break;
        case plat::ReachabilityStatus::NotReachable: text = "网络不可达"; break;
        case plat::ReachabilityStatus::ViaMobile: text = "GPRS网络"; break;
        case plat::ReachabilityStatus::ViaWiFi: text = "wifi网络"; break;
    }
    LUM_LOG_RAW(plat::log::Level::Info, "%s", text);
    const bool reachable =
        status == plat::ReachabilityStatus::ViaMobile || status == plat::ReachabilityStatus::ViaWiFi;
    LUM_LOG_RAW(plat::log::Level::Info, "%s", reachable ? "有网" : "没有网");
    keepAlive();
}

// ---- Quit ----

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    if (!keptMessagesAllowQuit()) return TerminateReply::Cancel;
    if (!context_.chat || context_.chat->allSendersSaved()) return TerminateReply::Now;
    LUM_LOG_INFO("messages are still waiting to be sent: they are saved as failed before the application ends");
    context_.chat->appTerminatedNeedSaveSenders([] {
        if (gDelegate) gDelegate->terminate();
    });
    return TerminateReply::Cancel;
}

// Received messages held in memory only are lost by a quit: they are
// written or journaled first where they can be, else the user is asked. A
// quit asked for again meanwhile (Ctrl+Q, SIGTERM) quits, logged.
bool AppDelegate::keptMessagesAllowQuit() {
    if (quitLosingKept_) return true;
    const size_t held = store().keepReceivedBeforeQuit();
    if (held == 0) return true;
    if (askingAboutKept_) {
        LUM_LOG_ERROR("the quit is asked for again: %zu received messages held in memory only are lost", held);
        return true;
    }
    askingAboutKept_ = true;
    const std::string text =
        (held == 1 ? std::string("A received message could be neither stored nor kept in the journal: it is held in "
                                 "memory only, and quitting now loses it. Keep Lumoro Phone running and it is stored ")
                   : std::to_string(held) +
                         " received messages could be neither stored nor kept in the journal: they are held in "
                         "memory only, and quitting now loses them. Keep Lumoro Phone running and they are stored ") +
        "once the disk has room or the message store takes writes again.";
    auto alert = BlockAlert::alertWithMessageText("Received messages would be lost", text, [this](long code) {
        askingAboutKept_ = false;
        if (code != plat::Alert::kFirstButtonReturn + 1) return;
        LUM_LOG_ERROR("the user quits although received messages are held in memory only");
        quitLosingKept_ = true;
        terminate();
    });
    alert->setAlertStyle(plat::Alert::Style::Critical);
    alert->addButtonWithTitle("Don't Quit");
    alert->addButtonWithTitle("Quit Anyway");
    LUM_LOG_INFO("the quit waits: received messages would be lost");
    alert->showAsWindow();
    return false;
}

void AppDelegate::terminate() {
    if (terminating_) return;
    if (applicationShouldTerminate() == TerminateReply::Cancel) {
        quitDeferred_ = true;
        return;
    }
    terminating_ = true;
    LUM_LOG_INFO("Lumoro Phone quits");
    // Messages of groups still being looked up wait for the next start.
    store().stopGroupLookUps();
    endSipSession();
    if (context_.terminate) context_.terminate(0);
}

// The calls still up are hung up (a BYE, or a CANCEL while one rings) and
// every account is un-registered before the process ends, within the
// tear-down's own bound: the far end is left in no dead call, and the
// registrar hands this user's calls to no contact of a process gone.
void AppDelegate::endSipSession() {
    if (!context_.telephony) return;
    LUM_LOG_INFO("the calls are ended and the accounts un-registered before the process ends");
    context_.telephony->tearDownSip();
}

// ---- Windows ----

SorvantaWindow* AppDelegate::window() const {
    if (mainWindow_) return mainWindow_.get();
    return loginWindow_.get();
}

void AppDelegate::attachMainMenu(SorvantaWindow& window) {
    window.setMainMenu(mainMenu_, [this](const plat::MenuItem& item) {
        const std::string command = commandOf(item);
        if (command == command::kTerminate) return true;
        return sorvanta_->firstController().validateMenuItem(command);
    });
    window.setDidRealCloseHandler([this] { windowDidRealClose(); });
}

void AppDelegate::initializeLoginWindow() {
    if (!context_.loginScreens) {
        LUM_LOG_ERROR("no login screen is available");
        return;
    }
    auto window = std::make_unique<LoginWindow>(*context_.loginScreens);
    attachMainMenu(*window);
    window->makeKeyAndOrderFront();
    plat::setMainWindow(window.get());
    releaseWindows();
    loginWindow_ = std::move(window);
    LUM_LOG_INFO("login window shown");
}

void AppDelegate::initializeMainWindow() {
    if (!context_.paneScreens) {
        LUM_LOG_ERROR("no pane screens are available: the main window is not made");
        return;
    }
    auto window = std::make_unique<MainWindow>(context_.defaults ? *context_.defaults : plat::UserDefaults::standard(),
                                               *context_.paneScreens);
    attachMainMenu(*window);
    window->makeKeyAndOrderFront();
    plat::setMainWindow(window.get());
    releaseWindows();
    initializeSounds();
    mainWindow_ = std::move(window);
    mainWindow_->setFirstResponderHandler([this](plat::Responder* focus) {
        if (routedPanes_) routedPanes_->showFocusOf(focus);
    });
    setUpToolbar();
    if (MainViewController* content = mainWindow_->mainViewController()) content->updateWindowMinSize();
    LUM_LOG_INFO("main window shown");
}

void AppDelegate::releaseWindows() {
    // The windows may be running the very code that asked for the switch (a
    // button of the login screen): they are closed now and freed afterwards.
    auto retire = [this](auto& window) {
        if (!window) return;
        window->realClose();
        closedWindows_.push_back(std::move(window));
    };
    retire(loginWindow_);
    retire(mainWindow_);
    if (closedWindows_.empty()) return;
    plat::dispatchMain([] {
        if (gDelegate) gDelegate->closedWindows_.clear();
    });
}

void AppDelegate::windowDidRealClose() {
    // During a switch the new window is in front before the old one closes.
    for (SorvantaWindow* shown : {static_cast<SorvantaWindow*>(loginWindow_.get()),
                                  static_cast<SorvantaWindow*>(mainWindow_.get())})
        if (shown && shown->isVisible()) return;
    if (applicationShouldTerminateAfterLastWindowClosed()) plat::dispatchMain([] {
        if (gDelegate && !gDelegate->window()) gDelegate->terminate();
    });
}

// ---- What the control interface asks of the screens ----

void AppDelegate::openCallWindow(const CallWindowSetup& setup) {
    if (context_.callScreens) context_.callScreens->openCallWindow(setup);
}

void AppDelegate::alertMsgWithTitle(const std::string& title, const std::string& content) {
    auto alert = BlockAlert::alertWithMessageText(title, content, nullptr);
    alert->addButtonWithTitle(LocalizedStringTable::lookup("OK"));
    alert->show();
}

}  // namespace lumoro
