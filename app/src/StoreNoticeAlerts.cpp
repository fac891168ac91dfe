#include "app/StoreNoticeAlerts.h"

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/StoreNotices.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

void showStoreNoticesAsAlerts() {
    StoreNotices::shared().setListener([](const StoreNotice& notice) {
        plat::dispatchMain([notice] {
            LUM_LOG_INFO("the store's notice \"%s\" is shown", notice.title.c_str());
            auto alert = BlockAlert::alertWithMessageText(notice.title, notice.text, [](long) {});
            alert->setAlertStyle(notice.kind == StoreNotice::Kind::SavingWorksAgain ? plat::Alert::Style::Informational
                                                                                    : plat::Alert::Style::Warning);
            alert->addButtonWithTitle("OK");
            // A window of its own, not a sheet: the window in front changes
            // at sign-in (the login window goes), and a sheet would go with it.
            // It returns at once: the messages behind this one, the retry
            // timer and the intake go on while it is up.
            alert->showAsWindow();
        });
    });
}

}  // namespace lumoro
