#include "chat/ui/search/StorageMessageSource.h"

#include "chat/engine/ASQueue.h"
#include "chat/engine/BroadcastManager.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/store/Storage.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

// Stage queue: what the result's title names, by the dialog's kind.
void nameTheDialog(SearchMessage& found) {
    const TL_conversation& shown = *found.dialog;
    found.dialogType = type(shown);
    switch (found.dialogType) {
    case dialog_type::kChat:
        found.chat = chat(shown);
        return;
    case dialog_type::kSecret:
        if (auto secret = encryptedChat(shown)) found.user = peerUser(*secret);
        return;
    case dialog_type::kBroadcast:
        if (auto peer = shown.peer) found.broadcast = BroadcastManager::sharedManager().find(peer->chat_id);
        return;
    default:
        return;
    }
}

// Stage queue: the caches' look-ups run there inline.
SearchMessage describe(const std::shared_ptr<TL_localMessage>& message, int32_t own) {
    SearchMessage found;
    found.id = message->n_id;
    found.text = message->message;
    found.date = message->date;
    UsersManager& users = UsersManager::sharedManager();
    found.fromSelf = own != 0 && message->from_id == own;
    const int32_t chatId = message->to_id ? message->to_id->chat_id : 0;
    found.group = chatId != 0;
    // The row's user: the recipient of an own message, else the sender.
    const int32_t rowUserId = found.fromSelf && message->to_id ? message->to_id->user_id : message->from_id;
    found.fromOther = !found.fromSelf && message->from_id != rowUserId;
    // The sender of another's message is also the row's user in a one-to-one dialog.
    const auto sender = found.fromSelf ? nullptr : users.find(message->from_id);
    if (found.group) {
        if (auto chat = ChatsManager::sharedManager().findChat(chatId)) found.title = chat->title;
    } else if (auto user = found.fromSelf ? users.find(rowUserId) : sender) {
        found.title = fullName(user);
    }
    if (sender) found.senderName = dialogFullName(*sender);
    found.dialog = dialog(message);
    if (found.dialog) nameTheDialog(found);
    return found;
}

}  // namespace

// The page is read on the stage queue, where the message cache and the
// look-ups live: the stage takes the database queue's turn itself while
// nothing is queued there, so the page crosses threads once, to the main
// queue; its messages join the cache once it is on its way.
void StorageMessageSource::searchMessages(const std::string& text, int32_t offset, Answer answer) {
    Storage* storage = storage_ ? storage_ : &Storage::manager();
    ASQueue::dispatchOnStageQueue([storage, text, offset, answer = std::move(answer)] {
        MessageList list = storage->messagesBySearchString(text, offset);
        std::erase(list, nullptr);
        const auto count = int32_t(list.size());
        std::vector<SearchMessage> page;
        page.reserve(list.size());
        const int32_t own = UsersManager::currentUserId();
        for (const auto& message : list) page.push_back(describe(message, own));
        plat::dispatchMain([answer, count, page = std::move(page)]() mutable {
            if (answer) answer(count, std::move(page));
        });
        // The page goes first: every read of the cache waits for the stage
        // queue, so none sees the page's messages missing.
        MessagesManager::sharedManager().add(list);
    });
}

}  // namespace lumoro
