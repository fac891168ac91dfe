/*
 * Shows localized alerts as sheets and keeps each shown one alive until it is answered. The public
 * functions differ in title, buttons and what an answer triggers; showAlert does the work for all
 * of them. The list of kept alerts is shared, so closing code can find the open ones.
 */
#include "callcenter/CallCenterAlerts.h"

#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"

namespace lumoro::callcenter {

namespace {

std::vector<std::shared_ptr<BlockAlert>>& keptAlerts() {
    static std::vector<std::shared_ptr<BlockAlert>> alerts;
    return alerts;
}

void forgetAlert(const BlockAlert* alert) {
    auto& alerts = keptAlerts();
    for (auto it = alerts.begin(); it != alerts.end(); ++it) {
        if (it->get() != alert) continue;
        // This can run inside the alert's own answer callback, so a main-queue block takes a
        // reference and the alert is not destroyed there. An alert that is not in the list is
        // ignored.
        plat::dispatchMain([kept = *it] {});
        alerts.erase(it);
        return;
    }
}

std::shared_ptr<BlockAlert> showAlert(const std::string& message, const std::string& info,
                                      const std::vector<std::string>& buttons, std::function<void(long)> answered) {
    auto alert = BlockAlert::alertWithMessageText(LocalizedStringTable::lookup(message),
                                                  LocalizedStringTable::lookup(info), nullptr);
    for (const auto& button : buttons) alert->addButtonWithTitle(LocalizedStringTable::lookup(button));
    plat::Window* parent = plat::mainWindow();
    // Descends to the innermost sheet: if the main window carries sheet A and A carries sheet B,
    // the alert goes on B.
    while (parent)
        if (plat::Window* sheet = plat::Sheet::attachedSheet(*parent)) parent = sheet;
        else break;
    if (!parent) {
        LUM_LOG_ERROR("call center: no window for the alert \"%s\"", info.c_str());
        return alert;
    }
    // Kept before the sheet begins, so even an immediate answer finds the entry to remove.
    keptAlerts().push_back(alert);
    // The callback gets a raw pointer, since a shared one would make the alert own itself.
    BlockAlert* raw = alert.get();
    alert->beginSheetModalForWindow(*parent, [raw, answered](long code) {
        if (answered) answered(code);
        forgetAlert(raw);
    });
    if (!alert->isShowing()) {
        LUM_LOG_ERROR("call center: the alert \"%s\" could not be shown", info.c_str());
        forgetAlert(raw);
    } else {
        LUM_LOG_INFO("call center: alert \"%s\" shown", message.c_str());
    }
    return alert;
}

}  // namespace

std::shared_ptr<BlockAlert> showError(const std::string& infoKey, const std::string& buttonKey) {
    return showAlert("Alert.Error", infoKey, {buttonKey}, nullptr);
}

std::shared_ptr<BlockAlert> showMessage(const std::string& messageKey, const std::string& infoKey,
                                        const std::string& buttonKey) {
    return showAlert(messageKey, infoKey, {buttonKey}, nullptr);
}

std::shared_ptr<BlockAlert> confirm(const std::string& messageKey, const std::string& infoKey,
                                    std::function<void()> confirmed) {
    return showAlert(messageKey, infoKey, {"Conference.OK", "Conference.Cancel"},
                     [confirmed](long code) {
                         // Only the first button, "Conference.OK", confirms; any other code just
                         // ends the alert.
                         if (code == plat::Alert::kFirstButtonReturn && confirmed) confirmed();
                     });
}

// Returns a copy, so a caller can answer alerts while walking it although the kept list shrinks.
std::vector<std::shared_ptr<BlockAlert>> shownAlerts() { return keptAlerts(); }

}  // namespace lumoro::callcenter
