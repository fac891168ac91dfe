#include "app/ConversationBannerShell.h"

#include "app/MainViewController.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "platform/core/Log.h"

namespace lumoro {

void ConversationBannerShell::setConnectionBannerState(int state) {
    MainViewController* main = Sorvanta::mainViewController();
    RightViewController* right = main ? main->rightViewController() : nullptr;
    if (!right || !right->messagesViewController()) {
        LUM_LOG_INFO("connection banner state %d: no conversation screen in the right pane", state);
        return;
    }
    LUM_LOG_INFO("the call screens set the connection banner to state %d", state);
    right->messagesViewController()->setConnectionBannerState(state);
}

}  // namespace lumoro
