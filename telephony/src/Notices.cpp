// Desktop notices of calls and messages and the one-button alert.

#include "CallCenterState.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

void phoneCallCenter::showNotification(const std::optional<std::string>& number,
                                       const std::optional<std::string>& content) {
    plat::DesktopNotice notice;
    if (!number || number->empty()) {
        notice.title = "Anony User";
    } else if (auto directory = impl_->directory()) {
        notice.title = directory->displayNameForNumber(*number).value_or("");
    } else {
        logUnsetLink("TelephonyLinks.directory", "the notice's title");
    }
    notice.body = content.value_or("");
    notice.iconPath = plat::bundle::resourcePath("TabIconContacts", "png").string();
    notice.soundName = "PhoneRinging1";
    if (number) notice.userInfo["number"] = *number;
    if (content) notice.userInfo["message"] = *content;
    notice.offersReply = number && !number->empty();
    impl_->notifications()->deliver(notice);
}

void phoneCallCenter::alertMsgWithTitle(const std::string& title, const std::string& content) {
    if (auto screens = impl_->screens()) {
        screens->alertMsgWithTitle(title, content);
    } else {
        logUnsetLink("TelephonyLinks.screens", "an alert");
    }
}

}  // namespace lumoro
