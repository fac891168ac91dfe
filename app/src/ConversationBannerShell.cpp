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
        LUM_LOG_INFO("Connection banner state %d: no conversation screen", state);
        return;
    }
    right->messagesViewController()->setConnectionBannerState(state);
}

}  // namespace lumoro
