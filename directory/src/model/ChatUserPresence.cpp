#include "directory/model/ChatUserPresence.h"

#include "chat/engine/ChatEngine.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"

namespace lumoro {

void applyToChatUsers(const ChatUserPresence& presence) {
    if (presence.empty()) return;
    UsersManager& users = UsersManager::sharedManager();
    const int32_t self = UsersManager::currentUserId();
    for (const auto& user : users.all()) {
        if (!user || user->n_id == self || user->phone.empty()) continue;
        const auto listed = presence.find(user->phone);
        if (listed == presence.end() || listed->second == isOnline(user, self)) continue;
        const int32_t now = ChatEngine::now();
        std::shared_ptr<SVUserStatus> status;
        if (listed->second) status = TL_userStatusOnline::create(now + kPresenceOnlineSeconds);
        else status = TL_userStatusOffline::create(now);
        LUM_LOG_INFO("chat user %d is %s by the organisation's presence", user->n_id,
                     listed->second ? "online" : "offline");
        users.setUserStatus(status, user->n_id);
    }
}

}  // namespace lumoro
