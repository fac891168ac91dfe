// What the send-error alert of a cell asks of the screen: a chat message
// with a sender sent again from the newest end of the list, and a failed
// message deleted from its store and the list.
#include <ctime>

#include "chat/engine/DialogsManager.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/SenderItem.h"
#include "chat/store/Storage.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "schema/local/LocalMessages.h"
#include "store/sqlBase.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

void MessagesViewController::resendSchemaItem(const MessageTableItemPtr& item) {
    const auto message = item->localMessage();
    const auto sender = item->messageSender();
    if (!message || !sender) return;
    message->date = int32_t(std::time(nullptr));
    Storage& storage = links_.chatStorage ? *links_.chatStorage : Storage::manager();
    storage.updateMessages({message});
    const size_t from = indexOfObject(item.get());
    if (from != size_t(-1) && from != 1 && messages_.size() > 1) {
        messages_.erase(messages_.begin() + long(from));
        messages_.insert(messages_.begin() + 1, item);
        table_->moveRow(from, 1);
    }
    if (!links_.senders) logUnsetLink("ConversationLinks.senders", "following the resent message");
    else if (historyController_) links_.senders->listen(item, historyController_);
    LUM_LOG_INFO("the failed message %d is sent again", message->n_id);
    sender->send();
}

void MessagesViewController::deleteFailedItem(const MessageTableItemPtr& item) {
    if (!item) return;
    if (const auto message = item->localMessage()) {
        Storage& storage = links_.chatStorage ? *links_.chatStorage : Storage::manager();
        storage.deleteMessages({message->n_id}, nullptr);
        if (auto conversation = lumoro::dialog(message)) DialogsManager::sharedManager().updateLastMessageForDialog(conversation);
        deleteItem(item);
        return;
    }
    const int32_t rowId = item->storedRowId();
    if (rowId > 0 && dialog_) {
        sqlBase& rows = store();
        const bool gone = dialog_->wType == 1 ? rows.deleteEntireMessage(rowId) : rows.deleteEntireGroupMessage(rowId);
        if (!gone) LUM_LOG_ERROR("the stored message row %d could not be deleted", rowId);
    }
    deleteItem(item);
    recomputeHeaders();
    didUpdateTable();
    Notification::performData(WHATSUP_UPDATE);
}

}  // namespace lumoro
