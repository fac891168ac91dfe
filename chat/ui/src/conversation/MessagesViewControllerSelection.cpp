// Picking messages and deleting the picked ones: service messages leave the
// local store by their stored rows; chat-store messages leave the chat store
// in a secret chat that can no longer send, and wait for a server request
// (which nothing here carries) everywhere else.
#include <set>

#include "MessagesPicking.h"
#include "MessagesSending.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/store/Storage.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

void MessagesViewController::prepareCellActions(MessageTableCellContainerView& cell, const MessageTableItemPtr& item) {
    if (!picking_)
        picking_ = std::make_shared<MessagesPicking>(std::static_pointer_cast<MessagesViewController>(shared_from_this()));
    cell.setPicking(picking_);
    if (!sending_)
        sending_ = std::make_shared<MessagesSending>(std::static_pointer_cast<MessagesViewController>(shared_from_this()));
    cell.setSending(sending_);
    if (!searchRunOf(item.get())) return;
    if (auto* text = dynamic_cast<MessageTableCellTextView*>(&cell)) text->addMarks(searchMarksOf(item.get()));
}

void MessagesViewController::setSelectedMessage(const MessageTableItemPtr& item, bool selected) {
    if (!item) return;
    const bool held = std::find(selectedMessages_.begin(), selectedMessages_.end(), item) != selectedMessages_.end();
    if (selected && !held) selectedMessages_.push_back(item);
    if (!selected) std::erase(selectedMessages_, item);
    bottomView_->setSectedMessagesCount(selectedMessages_.size());
    LUM_LOG_INFO("%zu messages picked", selectedMessages_.size());
}

void MessagesViewController::deleteSelectedMessages() {
    if (!dialog_) return;
    std::vector<int32_t> ids;
    std::vector<int64_t> randomIds;
    std::vector<MessageTableItemPtr> servicePicks;
    for (const auto& item : selectedMessages_) {
        auto message = std::dynamic_pointer_cast<TL_localMessage>(item->message());
        if (!message) {
            if (item->message1()) servicePicks.push_back(item);
            continue;
        }
        if (message->n_id != 0 && message->dstate == TL_localMessage::kDelivered) ids.push_back(message->n_id);
        if (std::dynamic_pointer_cast<TL_destructMessage>(message)) randomIds.push_back(message->randomId);
    }
    if (dialog_->wType != 0) {
        deleteServicePicks(servicePicks);
        return;
    }
    if (type(*dialog_) == dialog_type::kSecret && !canSendMessage(*dialog_)) {
        deletePicksLocally(ids);
        return;
    }
    LUM_LOG_INFO("deleting %zu picked messages (%zu random ids) waits for a server request; nothing is deleted",
                 ids.size(), randomIds.size());
}

void MessagesViewController::deletePicksLocally(const std::vector<int32_t>& ids) {
    Storage& storage = links_.chatStorage ? *links_.chatStorage : Storage::manager();
    storage.deleteMessages(ids, [ids](bool) {
        auto info = std::make_shared<UserInfo>();
        info->set(KEY_MESSAGE_ID_LIST, ids);
        Notification::performData(MESSAGE_DELETE_EVENT, info);
    });
    unSelectAll();
}

// A picked service message without a stored row (one still on its way) stays.
void MessagesViewController::deleteServicePicks(const std::vector<MessageTableItemPtr>& picks) {
    sqlBase& rows = store();
    const bool oneToOne = dialog_->wType == 1;
    std::vector<MessageTableItemPtr> deleted;
    for (const auto& item : picks) {
        int32_t rowId = item->storedRowId();
        // A one-to-one message announced while its conversation was open is
        // listed before its row id is known: its own id finds the row.
        if (rowId == 0 && oneToOne && item->message1())
            rowId = rows.messageIdWithLocalMsgId(item->message1()->field("local_msg_id").value_or(""));
        if (rowId == 0) {
            LUM_LOG_INFO("a picked service message has no stored row yet and stays (%s, local id \"%s\")",
                         oneToOne ? "one-to-one" : "group",
                         item->message1() ? item->message1()->field("local_msg_id").value_or("").c_str() : "");
            continue;
        }
        const bool gone = oneToOne ? rows.deleteEntireMessage(rowId) : rows.deleteEntireGroupMessage(rowId);
        if (gone) deleted.push_back(item);
        else LUM_LOG_ERROR("the stored message row %d could not be deleted", rowId);
    }
    unSelectAll();
    if (deleted.empty()) return;
    LUM_LOG_INFO("%zu picked service messages deleted", deleted.size());
    for (const auto& item : deleted) deleteItem(item);
    recomputeHeaders();
    didUpdateTable();
    Notification::performData(WHATSUP_UPDATE);
}

void MessagesViewController::deleteMessages(const std::vector<int32_t>& ids) {
    if (messages_.empty()) return;
    const size_t pickedBefore = selectedMessages_.size();
    for (int32_t id : ids)
        if (auto item = findMessageItemById(id)) deleteItem(item);
    recomputeHeaders();
    didUpdateTable();
    if (selectedMessages_.size() == pickedBefore) return;
    if (selectedMessages_.empty()) bottomView_->setStateBottom(0);
    else bottomView_->setSectedMessagesCount(selectedMessages_.size());
}

// From the oldest row down: a row whose header mark changed is measured and
// drawn again.
void MessagesViewController::recomputeHeaders() {
    std::set<size_t> changed;
    const MessageTableItem* previous = nullptr;
    for (size_t row = messages_.size(); row-- > 0;) {
        MessageTableItem& item = *messages_[row];
        const bool was = item.isHeaderMessage();
        isHeaderMessage(item, previous);
        if (item.isHeaderMessage() != was) changed.insert(row);
        previous = &item;
    }
    if (!changed.empty()) table_->reloadRows(changed);
}

}  // namespace lumoro
