#include "chat/ui/messagecells/MessageAuthorPage.h"

#include <string>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/core/Log.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

namespace {

// A colleague of the service is no chat user until a page of theirs is
// asked for: the chat model gains them then, under the directory's name.
int32_t chatUserWithNumber(const std::string& number, const std::string& name) {
    auto user = UsersManager::sharedManager().contactWithNumber(number, name);
    return user ? user->n_id : 0;
}

}  // namespace

int32_t authorPageUserId(const MessageTableItem& item) {
    if (item.user()) return item.user()->n_id;
    std::string number = item.lumUser() ? item.lumUser()->lumUserId() : std::string();
    if (number.empty()) number = item.authorId().empty() ? item.senderId() : item.authorId();
    return chatUserWithNumber(number, item.lumUser() ? item.lumUser()->getName() : std::string());
}

int32_t forwardedAuthorPageUserId(const MessageTableItem& item) { return item.fwdUser() ? item.fwdUser()->n_id : 0; }

void openUserPage(int32_t userId) {
    LUM_LOG_INFO("the page of user %d is asked for from a message row", userId);
    if (auto model = ChatEngine::model()) model->showUserInfoWithUserId(userId);
}

}  // namespace lumoro
