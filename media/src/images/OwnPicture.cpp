/*
 * Keeps the latest picture of each account id in memory and notifies observers when one is set.
 */
#include "media/images/OwnPicture.h"

#include <map>

#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {
std::map<std::string, plat::ImagePtr>& pictures() {
    // Allocated once and not freed, so it outlives the static objects destroyed at exit.
    static auto* held = new std::map<std::string, plat::ImagePtr>();
    return *held;
}
}  // namespace

void OwnPicture::set(const std::string& accountId, plat::ImagePtr picture) {
    if (accountId.empty() || !picture) return;
    // Stored before the notification goes out, so an observer calling of() gets the new picture.
    pictures()[accountId] = std::move(picture);
    LUM_LOG_INFO("the own picture of %s changed", accountId.c_str());
    Notification::performObject(OWN_PICTURE_CHANGED, accountId);
}

plat::ImagePtr OwnPicture::of(const std::string& accountId) {
    const auto found = pictures().find(accountId);
    return found == pictures().end() ? nullptr : found->second;
}

}  // namespace lumoro
