/*
 * Tracks in key_ whether the application's window has the keyboard focus, and passes the unread
 * count to the left pane. Activation re-reads the window's state, while resigning clears the flag.
 */
#include "app/AppChatShell.h"

#include "app/AppDelegate.h"
#include "app/Panes.h"
#include "app/Sorvanta.h"
#include "app/SorvantaWindow.h"
#include "chat/engine/SelfDestructionController.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

AppChatShell::AppChatShell() {
    becameActive_ = plat::ActivationCenter::observeApplicationBecomeActive([this] { windowMayHaveBecomeKey(); });
    resignedActive_ = plat::ActivationCenter::observeApplicationResignActive([this] { key_ = false; });
    // The window may already be key by now, with no activation left to report it, so the state is
    // read once here.
    AppDelegate* delegate = AppDelegate::shared();
    SorvantaWindow* window = delegate ? delegate->window() : nullptr;
    key_ = window && window->isKeyWindow();
}

AppChatShell::~AppChatShell() {
    // The observers capture this object and must not outlive it.
    plat::ActivationCenter::removeObserver(becameActive_);
    plat::ActivationCenter::removeObserver(resignedActive_);
}

void AppChatShell::windowMayHaveBecomeKey() {
    AppDelegate* delegate = AppDelegate::shared();
    SorvantaWindow* window = delegate ? delegate->window() : nullptr;
    key_ = window && window->isKeyWindow();
    if (key_) SelfDestructionController::instance().windowBecomeNotification();
}

void AppChatShell::setUnreadCount(int32_t count) {
    plat::runOnMainQueue([count] {
        // The pane is looked up when the task runs; without one the count is dropped.
        if (LeftPane* left = Sorvanta::leftViewController()) left->setUnreadCount(count);
    });
}

}  // namespace lumoro
