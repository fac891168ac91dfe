#include "chat/ui/messagecells/MessageAuthorPage.h"

#include <string>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/core/Log.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

namespace {

int32_t chatUserWithNumber(const std::string& number) {
    if (number.empty()) return 0;
    for (const auto& user : UsersManager::sharedManager().all())
        if (user && user->phone == number) return user->n_id;
    return 0;
}

}  // namespace

int32_t authorPageUserId(const MessageTableItem& item) {
    if (item.user()) return item.user()->n_id;
    std::string number = item.lumUser() ? item.lumUser()->lumUserId() : std::string();
    if (number.empty()) number = item.authorId().empty() ? item.senderId() : item.authorId();
    return chatUserWithNumber(number);
}

int32_t forwardedAuthorPageUserId(const MessageTableItem& item) { return item.fwdUser() ? item.fwdUser()->n_id : 0; }

void openUserPage(int32_t userId) {
    LUM_LOG_INFO("the page of user %d is asked for from a message row", userId);
    if (auto model = ChatEngine::model()) model->showUserInfoWithUserId(userId);
}

}  // namespace lumoro
