/*
 * Connects the settings window's buttons to the app: confirmation, logout, ending other sessions,
 * clearing caches and picking users. The window receives these as callbacks, which find the app
 * delegate, the left pane or the session ender when a button is used.
 */
#include "app/ShellSettingsWindow.h"

#include "account/tab/SettingsWindowController.h"
#include "app/AppDelegate.h"
#include "app/LeftViewController.h"
#include "app/Sorvanta.h"
#include "chat/store/Storage.h"
#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "media/images/ImageStorage.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

// The question of the window's buttons, asked by the file utilities' host.
void confirmSettingsStep(const std::string& titleKey, const std::string& textKey, std::function<void()> yes) {
    confirm(LocalizedStringTable::lookup(titleKey), LocalizedStringTable::lookup(textKey), yes);
}

// The emoji and the input texts are cleared by saving an empty array and an empty object over
// them.
void clearCache() {
    Storage& store = Storage::manager();
    store.saveEmoji(plat::Value::array());
    store.saveInputTextForPeers(plat::Value::object());
    // The pictures kept on disk and in memory; shown pictures download again.
    ImageStorage::clearCache();
    LUM_LOG_INFO("the recent emoji, the unsent input texts and the picture caches were cleared");
}

// A function-local static is built on first use, so the setter may run at any point of startup.
// The setter and the window's links share this one slot.
std::function<bool()>& otherSessionsEnder() {
    static std::function<bool()> ender;
    return ender;
}

}  // namespace

void setOtherSessionsEnder(std::function<bool()> ender) { otherSessionsEnder() = std::move(ender); }

SettingsWindowController::Links shellSettingsWindowLinks() {
    SettingsWindowController::Links links;
    links.confirm = confirmSettingsStep;
    // The slot is read at click time, so an ender installed after the window was made still
    // counts. With none installed the answer is false.
    links.endOtherSessions = [] { return otherSessionsEnder() && otherSessionsEnder()(); };
    links.logOut = [] {
        if (AppDelegate* delegate = AppDelegate::shared()) delegate->logoutWithForce(false);
    };
    links.clearCache = clearCache;
    // The new-conversation popover in its choosing mode, under the settings window's button.
    links.pickUsers = [](plat::View& anchor, const std::vector<int32_t>& excluded, const std::string& title,
                         std::function<void(std::vector<int32_t>)> picked) {
        auto* left = dynamic_cast<LeftViewController*>(Sorvanta::leftViewController());
        // In this case the picked callback is not called at all, so the settings window must not
        // wait for an answer.
        if (!left) {
            LUM_LOG_WARN("no main window: the user picker cannot open");
            return;
        }
        left->showNewConversationPopover(
            LeftViewController::kChooseUsers, excluded,
            [picked](const std::vector<int32_t>& ids) {
                // The extra function lets the settings window pass an empty callback.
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
