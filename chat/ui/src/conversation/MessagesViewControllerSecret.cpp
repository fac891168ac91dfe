// A secret chat's self-destruct timer menu, which the user page pops up at
// its timer button: each choice brings the full history back on the right
// pane's conversation screen. The timer's value goes nowhere else.

#include "chat/engine/ConversationRules.h"
#include "chat/store/HistoryFilter.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/ui/Menu.h"
#include "schema/local/TL_conversation.h"
#include "uikit/menus/MenuAdditions.h"

namespace lumoro {

namespace {
std::weak_ptr<MessagesViewController>& paneScreenSlot() {
    static std::weak_ptr<MessagesViewController> screen;
    return screen;
}
}  // namespace

void MessagesViewController::setPaneScreen(std::weak_ptr<MessagesViewController> screen) {
    paneScreenSlot() = std::move(screen);
}

std::shared_ptr<MessagesViewController> MessagesViewController::paneScreen() { return paneScreenSlot().lock(); }

const std::vector<std::pair<const char*, int32_t>>& MessagesViewController::destructTimes() {
    static const std::vector<std::pair<const char*, int32_t>> times{
        {"Secret.SelfDestruct.Off", 0},     {"Secret.SelfDestruct.2s", 2},      {"Secret.SelfDestruct.5s", 5},
        {"Secret.SelfDestruct.1m", 60},     {"Secret.SelfDestruct.1h", 3600},   {"Secret.SelfDestruct.1d", 86400},
        {"Secret.SelfDestruct.1w", 604800}};
    return times;
}

std::shared_ptr<plat::Menu> MessagesViewController::destructMenu(std::function<void()> completion,
                                                                 std::function<void()> click) {
    auto menu = std::make_shared<plat::Menu>(std::string());
    std::weak_ptr<MessagesViewController> target = paneScreen();
    for (const auto& [key, seconds] : destructTimes())
        menu->addItem(menuItemWithTitle(LocalizedStringTable::lookup(key),
                                        [target, seconds = seconds, completion, click](std::any) {
                                            if (click) click();
                                            if (auto screen = target.lock()) screen->sendSecretTTL(seconds, completion);
                                        }));
    return menu;
}

void MessagesViewController::sendSecretTTL(int32_t seconds, std::function<void()> callback) {
    LUM_LOG_INFO("self-destruct timer of %d s chosen", seconds);
    if (dialog_ && canSendMessage(*dialog_)) {
        const bool force = !historyController_ || historyController_->prevState() != ChatHistoryController::kDone;
        setHistoryFilter(HistoryFilter::filterClass(), force);
    }
    if (callback) callback();
}

}  // namespace lumoro
