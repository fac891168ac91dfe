#include "app/ShellSettingsWindow.h"

#include "account/tab/SettingsWindowController.h"
#include "app/AppDelegate.h"
#include "app/LeftViewController.h"
#include "app/Sorvanta.h"
#include "chat/store/Storage.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

// The question of the window's buttons: "Yes" first; the alert keeps itself
// until it is answered.
void confirmSettingsStep(const std::string& titleKey, const std::string& textKey, std::function<void()> yes) {
    auto kept = std::make_shared<std::shared_ptr<BlockAlert>>();
    *kept = BlockAlert::alertWithMessageText(LocalizedStringTable::lookup(titleKey),
                                             LocalizedStringTable::lookup(textKey), [kept, yes](long code) {
                                                 // Let go of the alert once its answer has run.
                                                 plat::dispatchMain([alert = std::move(*kept)] {});
                                                 if (code == plat::Alert::kFirstButtonReturn && yes) yes();
                                             });
    (*kept)->addButtonWithTitle(LocalizedStringTable::lookup("Yes"));
    (*kept)->addButtonWithTitle(LocalizedStringTable::lookup("No"));
    (*kept)->show();
}

void clearCache() {
    Storage& store = Storage::manager();
    store.saveEmoji(plat::Value::array());
    store.saveInputTextForPeers(plat::Value::object());
    LUM_LOG_INFO("the recent emoji and the unsent input texts were cleared");
}

}  // namespace

SettingsWindowController::Links shellSettingsWindowLinks() {
    SettingsWindowController::Links links;
    links.confirm = confirmSettingsStep;
    links.logOut = [] {
        if (AppDelegate* delegate = AppDelegate::shared()) delegate->logoutWithForce(false);
    };
    links.clearCache = clearCache;
    // The new-conversation popover in its choosing mode, under the settings window's button.
    links.pickUsers = [](plat::View& anchor, const std::vector<int32_t>& excluded, const std::string& title,
                         std::function<void(std::vector<int32_t>)> picked) {
        auto* left = dynamic_cast<LeftViewController*>(Sorvanta::leftViewController());
        if (!left) {
            LUM_LOG_WARN("no main window: the user picker cannot open");
            return;
        }
        left->showNewConversationPopover(
            LeftViewController::kChooseUsers, excluded,
            [picked](const std::vector<int32_t>& ids) {
                if (picked) picked(ids);
            },
            anchor, title);
    };
    return links;
}

std::shared_ptr<SettingsWindowController> makeShellSettingsWindow(SettingsArchiver& archive) {
    return SettingsWindowController::make(archive, shellSettingsWindowLinks());
}

}  // namespace lumoro
