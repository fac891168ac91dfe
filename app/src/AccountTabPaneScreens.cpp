/*
 * Makes the account settings screen and gives it the links that open the call queues and the
 * call-centre projects.
 */
#include "app/AccountTabPaneScreens.h"

#include "account/login/AccountContext.h"
#include "account/tab/AccountSettingsViewController.h"
#include "account/tab/AccountTabLinks.h"
#include "callcenter/CallCenterEntry.h"
#include "platform/core/Log.h"

namespace lumoro {

void AccountTabPaneScreens::addCallCenterLinks(AccountTabLinks& links, const CallCenterContext& callCenter) {
    // Both links capture the context by value, so they still work after the reference passed in
    // here has gone out of scope.
    links.openCallQueue = [callCenter] {
        LUM_LOG_INFO("call queues opened");
        openCallQueueList(callCenter);
    };
    links.openCallCenterProject = [callCenter] {
        LUM_LOG_INFO("call-center projects opened");
        openCallCenterProjects(callCenter);
    };
}

OVViewControllerPtr AccountTabPaneScreens::makeAccountSettings(plat::Rect frame) {
    AccountTabLinks links;
    addCallCenterLinks(links, callCenter_);
    return OVViewController::make<AccountSettingsViewController>(frame, account_, std::move(links));
}

}  // namespace lumoro
