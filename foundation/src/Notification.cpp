/*
 * Posts named events through one shared center on the main thread, and builds the event names for
 * a dialog, user or chat from its ids.
 */
#include "foundation/Notification.h"

#include <cstdio>

namespace lumoro {

NotificationCenter& Notification::center() {
    // Created once, also when several threads ask at the same time, and
    // never destroyed: queued deliveries may still reach it at exit.
    static auto* bus = new NotificationCenter();
    return *bus;
}

void Notification::performObject(const std::string& name, std::any object) {
    UserInfoPtr userInfo;
    // The object is copied here under the event's own name, so this must come before the move
    // below. An empty object leaves the user info null.
    if (object.has_value()) userInfo = std::make_shared<UserInfo>(UserInfo{{name, object}});
    center().postOnMainThread(name, std::move(object), std::move(userInfo));
}

void Notification::performData(const std::string& name, UserInfoPtr userInfo) {
    center().postOnMainThread(name, {}, std::move(userInfo));
}

std::string Notification::notificationNameByDialog(const NotificationDialog& dialog, const std::string& action) {
    // Action "x" with type 1, chat 20 and user 0 gives "x_1_20_0". Posting and observing code must
    // build the name alike to meet.
    return action + "_" + std::to_string(dialog.type()) + "_" + std::to_string(dialog.peerChatId()) + "_" +
           std::to_string(dialog.peerUserId());
}

std::string Notification::notificationForUser(const NotificationUser& user, const std::string& action) {
    return "user_" + action + "_" + std::to_string(user.n_id());
}

std::string Notification::notificationNameForStatusUserId(int32_t userId) {
    return "user_status_" + std::to_string(userId);
}

std::string Notification::notificationNameForStatusChatId(int32_t chatId) {
    return "chat_status_" + std::to_string(chatId);
}

}  // namespace lumoro
