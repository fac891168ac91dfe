/*
 * Passes a connection banner state on to the conversation screen in the right pane, or logs it and
 * drops it.
 */
#include "app/RightPaneCallScreenShell.h"

#include "app/MainViewController.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "app/screens/ConversationScreen.h"
#include "platform/core/Log.h"

namespace lumoro {

void RightPaneCallScreenShell::setConnectionBannerState(int state) {
    MainViewController* main = Sorvanta::mainViewController();
    RightViewController* right = main ? main->rightViewController() : nullptr;
    // The pointer covers a missing pane; the dereference below covers a pane that holds no
    // conversation screen yet.
    const std::shared_ptr<ConversationScreen>* screen = right ? &right->messagesViewController() : nullptr;
    if (!screen || !*screen) {
        LUM_LOG_INFO("connection banner state %d: no conversation screen in the right pane", state);
        return;
    }
    LUM_LOG_INFO("the call screens set the connection banner to state %d", state);
    (*screen)->setConnectionBannerState(state);
}

}  // namespace lumoro
