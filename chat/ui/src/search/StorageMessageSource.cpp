#include "chat/ui/search/StorageMessageSource.h"

#include "chat/engine/ChatsManager.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/store/Storage.h"

namespace lumoro {

namespace {

SearchMessage describe(const std::shared_ptr<TL_localMessage>& message) {
    SearchMessage found;
    found.id = message->n_id;
    found.text = message->message;
    found.date = message->date;
    UsersManager& users = UsersManager::sharedManager();
    const int32_t own = UsersManager::currentUserId();
    found.fromSelf = own != 0 && message->from_id == own;
    const int32_t chatId = message->to_id ? message->to_id->chat_id : 0;
    found.group = chatId != 0;
    // The row's user: the recipient of an own message, else the sender.
    const int32_t rowUserId = found.fromSelf && message->to_id ? message->to_id->user_id : message->from_id;
    found.fromOther = !found.fromSelf && message->from_id != rowUserId;
    if (found.group) {
        if (auto chat = ChatsManager::sharedManager().findChat(chatId)) found.title = chat->title;
    } else if (auto user = users.find(rowUserId)) {
        found.title = fullName(user);
    }
    if (!found.fromSelf)
        if (auto sender = users.find(message->from_id)) found.senderName = dialogFullName(*sender);
    found.dialog = dialog(message);
    return found;
}

}  // namespace

void StorageMessageSource::searchMessages(const std::string& text, int32_t offset, Answer answer) {
    Storage& storage = storage_ ? *storage_ : Storage::manager();
    storage.searchMessagesBySearchString(text, offset, [answer = std::move(answer)](int32_t count, MessageList list) {
        std::erase(list, nullptr);
        MessagesManager::sharedManager().add(list);
        std::vector<SearchMessage> page;
        page.reserve(list.size());
        for (const auto& message : list) page.push_back(describe(message));
        if (answer) answer(count, std::move(page));
    });
}

}  // namespace lumoro
