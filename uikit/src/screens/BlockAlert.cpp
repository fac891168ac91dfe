#include "uikit/screens/BlockAlert.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/WindowOrdering.h"

namespace lumoro {

std::shared_ptr<BlockAlert> BlockAlert::alertWithMessageText(const std::string& message, const std::string& info,
                                                             Block block) {
    auto alert = std::make_shared<BlockAlert>();
    alert->setAlertStyle(plat::Alert::Style::Informational);
    alert->setMessageText(message);
    alert->setInformativeText(info);
    alert->block_ = std::move(block);
    return alert;
}

void BlockAlert::show() {
    plat::Window* main = plat::mainWindow();
    if (!main) {
        showAsWindow();
        return;
    }
    // The alert lives at least until its sheet ends.
    auto self = shared_from_this();
    beginSheetModalForWindow(*main, [self](long code) { self->testDatabaseConnectionDidEnd(code); });
}

void BlockAlert::showAsWindow() {
    auto self = shared_from_this();
    showModal([self](long code) {
        self->testDatabaseConnectionDidEnd(code);
        // Let go once the press that ended it has returned: its window goes with it.
        plat::dispatchMain([self] {});
    });
}

void BlockAlert::testDatabaseConnectionDidEnd(long returnCode) {
    if (block_) block_(returnCode);
}

}  // namespace lumoro
