/*
 * Runs the application's menu commands and decides which of them are enabled. perform looks a
 * command name up in a table of handlers and passes a name outside it to the screen in
 * viewController_; validateMenuItem answers for the command before it is run. The panes, the
 * delegate and the chat come from lookups that can give null, and a handler that needs one does
 * nothing without it. backOrClose undoes one layer per call.
 */
#include "app/SorvantaFirstController.h"

#include <map>

#include "account/tab/SettingsWindowController.h"
#include "app/AboutViewControllerWindowController.h"
#include "app/ConversationMediaViewer.h"
#include "app/AppDelegate.h"
#include "app/MenuCommandResponder.h"
#include "app/MainWindow.h"
#include "app/neighbours/ShellChat.h"
#include "platform/core/Log.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowController.h"
#include "store/SettingsArchiver.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/menus/OVMenuPopoverWindow.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

namespace {

ShellChat* chat() {
    AppDelegate* delegate = Sorvanta::delegate();
    return delegate ? delegate->context().chat : nullptr;
}

// A forwarded command runs the screen's own handler, when it has one.
void forward(OVViewController* screen, const std::string& command, std::any sender) {
    // A null screen casts to null, so the command is dropped quietly, as it is when the screen
    // does not respond to it.
    if (auto* responder = dynamic_cast<MenuCommandResponder*>(screen); responder && responder->respondsToCommand(command))
        responder->performCommand(command, std::move(sender));
}

}  // namespace

SorvantaFirstController::SorvantaFirstController() = default;
SorvantaFirstController::~SorvantaFirstController() = default;

// Asks without running anything, by the same test forward makes before it runs a command. A null
// screen answers nothing.
bool SorvantaFirstController::screenAnswers(const OVViewController* screen, const std::string& command) {
    if (!screen) return false;
    // Every kit screen has a back-or-close step of its own.
    if (command == command::kBackOrClose) return true;
    auto* responder = dynamic_cast<const MenuCommandResponder*>(screen);
    return responder && responder->respondsToCommand(command);
}

void SorvantaFirstController::perform(const std::string& command, std::any sender) {
    using Handler = void (SorvantaFirstController::*)(std::any);
    // Built on the first call and shared by all instances, which works because it holds member
    // pointers and takes the object from this at the call.
    static const std::map<std::string, Handler> handlers = {
        {command::kNewMessage, &SorvantaFirstController::newMessage},
        {command::kNewGroup, &SorvantaFirstController::newGroup},
        {command::kNewSecretChat, &SorvantaFirstController::newSecretChat},
        {command::kLogout, &SorvantaFirstController::logout},
        {command::kImportContacts, &SorvantaFirstController::importContacts},
        {command::kOpenSettings, &SorvantaFirstController::openSettings},
        {command::kSettings, &SorvantaFirstController::settings},
        {command::kAskQuestion, &SorvantaFirstController::askQuestion},
        {command::kShowMedia, &SorvantaFirstController::showMedia},
        {command::kClearChatHistory, &SorvantaFirstController::clearChatHistory},
        {command::kAboutAction, &SorvantaFirstController::aboutAction},
        {command::kBackOrClose, &SorvantaFirstController::backOrClose},
    };
    auto it = handlers.find(command);
    if (it != handlers.end()) (this->*(it->second))(std::move(sender));
    else forward(viewController_.get(), command, std::move(sender));
}

// The tests go from general to particular and the first that applies decides. No screen disables
// every item; no main window leaves kAboutAction and what the screen answers; a main window that
// is not key disables every item, kAboutAction included.
bool SorvantaFirstController::validateMenuItem(const std::string& command) const {
    if (!viewController_) return false;
    AppDelegate* delegate = Sorvanta::delegate();
    plat::Window* main = delegate ? delegate->mainWindow() : nullptr;
    if (!main) return command == command::kAboutAction || screenAnswers(viewController_.get(), command);
    if (!main->isKeyWindow()) return false;
    for (const char* always : {command::kNewMessage, command::kNewGroup, command::kNewSecretChat, command::kLogout,
                               command::kImportContacts, command::kSettings})
        if (command == always) return true;
    // Settled here: with no dialog in front the item is off, even if the screen would respond to
    // the command.
    if (command == command::kShowMedia) {
        RightPane* pane = Sorvanta::rightViewController();
        return pane && pane->isActiveDialog();
    }
    for (const char* always : {command::kOpenSettings, command::kAskQuestion, command::kCheckForUpdates,
                               command::kAboutAction})
        if (command == always) return true;
    // kClearChatHistory is one that gets here. It is in perform's table, but its handler only
    // forwards to the screen, so the screen's answer is the one that counts.
    return screenAnswers(viewController_.get(), command);
}

void SorvantaFirstController::newMessage(std::any sender) {
    if (LeftPane* pane = Sorvanta::leftViewController()) pane->newMessage(std::move(sender));
}

void SorvantaFirstController::newGroup(std::any sender) {
    if (LeftPane* pane = Sorvanta::leftViewController()) pane->newGroup(std::move(sender));
}

void SorvantaFirstController::newSecretChat(std::any sender) {
    if (LeftPane* pane = Sorvanta::leftViewController()) pane->newSecretChat(std::move(sender));
}

void SorvantaFirstController::logout(std::any) {
    if (AppDelegate* delegate = Sorvanta::delegate()) delegate->logoutWithForce(false);
}

void SorvantaFirstController::importContacts(std::any) {
    if (ShellChat* contacts = chat()) contacts->syncContacts();
}

void SorvantaFirstController::openSettings(std::any) {
    if (SettingsWindowController* settings = Sorvanta::settingsWindowController()) settings->showWindow();
}

// Not the settings window, which openSettings shows: this opens the current user's own info page
// in the right pane, and needs both the user and the pane.
void SorvantaFirstController::settings(std::any) {
    ShellChat* users = chat();
    auto own = users ? users->currentUser() : std::nullopt;
    RightPane* pane = Sorvanta::rightViewController();
    if (own && pane) pane->showUserInfoPage(*own);
}

void SorvantaFirstController::askQuestion(std::any sender) {
    const uint64_t supportId = SettingsArchiver::instance().supportUserId();
    if (supportId == 0) return;
    ShellChat* users = chat();
    auto user = users ? users->userWithId(static_cast<int32_t>(supportId)) : std::nullopt;
    if (!user) return;
    if (RightPane* pane = Sorvanta::rightViewController()) pane->showConversation(*user, std::move(sender));
}

void SorvantaFirstController::showMedia(std::any) { ConversationMediaViewer::showAgain(); }

void SorvantaFirstController::clearChatHistory(std::any sender) {
    forward(viewController_.get(), command::kClearChatHistory, std::move(sender));
}

void SorvantaFirstController::aboutAction(std::any) {
    // Made at the first request and kept, so later requests show the same window again;
    // aboutViewController() gives null until then.
    if (!aboutViewController_) aboutViewController_ = std::make_unique<AboutViewControllerWindowController>();
    aboutViewController_->showWindow();
}

plat::WindowController* SorvantaFirstController::aboutViewController() const { return aboutViewController_.get(); }

// Covers two separate kinds: menu popovers, found through the child windows of the current window,
// and the platform's own shown popovers, which need no current window.
bool SorvantaFirstController::closeAllPopovers() {
    AppDelegate* delegate = Sorvanta::delegate();
    plat::Window* current = delegate ? delegate->window() : nullptr;
    bool closed = false;
    if (current) {
        for (plat::BorderlessWindow* child : plat::BorderlessWindow::childWindows(*current)) {
            auto* menuWindow = dynamic_cast<OVMenuPopoverWindow*>(child);
            auto popover = menuWindow ? menuWindow->popover() : nullptr;
            // Skipping a popover that is not shown matters for the result: counting it would make
            // backOrClose stop with nothing visibly closed.
            if (!popover || !popover->isShown()) continue;
            popover->close();
            closed = true;
        }
    }
    for (plat::Popover* popover : plat::Popover::shownPopovers()) {
        popover->close();
        closed = true;
    }
    return closed;
}

// Does the first step that applies and returns. With a menu popover open above a sheet, the first
// call closes the popover, the second ends the sheet with kModalAbort, and only a third reaches
// the pane's modal view or the screen.
void SorvantaFirstController::backOrClose(std::any sender) {
    if (closeAllPopovers()) return;
    AppDelegate* delegate = Sorvanta::delegate();
    plat::Window* current = delegate ? delegate->window() : nullptr;
    if (current) {
        if (plat::Window* sheet = plat::Sheet::attachedSheet(*current)) {
            plat::Sheet::end(*sheet, plat::ModalSession::kModalAbort);
            return;
        }
    }
    RightPane* pane = Sorvanta::rightViewController();
    if (pane && pane->isModalViewActive()) {
        pane->hideModalView(true, true);
        return;
    }
    if (viewController_) {
        if (auto* responder = dynamic_cast<MenuCommandResponder*>(viewController_.get());
            responder && responder->respondsToCommand(command::kBackOrClose)) {
            responder->performCommand(command::kBackOrClose, std::move(sender));
            return;
        }
        // Every kit screen has its own back-or-close step.
        viewController_->backOrClose();
        return;
    }
    // Reached only when viewController_ is null; otherwise the screen has taken the step.
    if (pane) pane->navigationGoBack();
}

}  // namespace lumoro
