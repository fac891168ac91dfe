/*
 * Looks up users and makes timers for the screens, preferring a function installed in the context
 * and otherwise using the user list or a main-queue timer.
 */
#include "callcenter/CallCenterContext.h"

#include "directory/model/lumDirectoryUser.h"

namespace lumoro {

std::shared_ptr<lumDirectoryUser> CallCenterContext::findUser(const std::string& idOrExtension) const {
    if (idOrExtension.empty()) return nullptr;
    // An installed lookup has the last word: its null is returned without searching the list.
    if (userInfo) return userInfo(idOrExtension);
    for (const auto& user : users())
        if (user && (user->lumUserId() == idOrExtension || user->ext == idOrExtension)) return user;
    return nullptr;
}

std::unique_ptr<RepeatingTimer> CallCenterContext::repeatEvery(double seconds, std::function<void()> tick) const {
    return repeatingTimer ? repeatingTimer(seconds, std::move(tick)) : mainQueueTimer(seconds, std::move(tick));
}

}  // namespace lumoro
