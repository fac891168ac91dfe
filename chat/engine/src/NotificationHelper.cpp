/*
 * Posts a notification from whatever thread the caller is on by queueing it to the main queue,
 * with its user info and object moved along.
 */
#include "chat/engine/NotificationHelper.h"

#include "foundation/NotificationCenter.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

void NotificationHelper::postNotification(const std::string& name, UserInfoPtr userInfo, std::any object) {
    plat::dispatchMain([name, userInfo = std::move(userInfo), object = std::move(object)]() mutable {
        NotificationCenter::defaultCenter().post(name, std::move(object), std::move(userInfo));
    });
}

}  // namespace lumoro
