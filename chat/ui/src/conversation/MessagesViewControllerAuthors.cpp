// The open conversation follows the names and pictures of its people.

#include "chat/engine/UserCategory.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/conversation/MessageTableNavigationTitleView.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/store/DirectoryLookup.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "store/DirectoryUserRecord.h"

#include <set>

namespace lumoro {

void MessagesViewController::ownNameChanged(const NotificationEvent& event) {
    const auto* user = event.userInfo ? event.userInfo->get<std::shared_ptr<SVUser>>(KEY_USER) : nullptr;
    if (user && *user && type(*user) == user_type::kSelf) authorsChanged();
}

void MessagesViewController::authorsChanged() {
    if (!dialog_ || !links_.directory) return;
    // A group's title is its record's, asked of the service: only a person's header changes here.
    if (const auto partner = lumUserOf(*dialog_)) {
        if (auto fresh = links_.directory->getUserInfo(partner->lumUserId())) attachLumUser(dialog_, std::move(fresh));
        titleView_->setDialog(dialog_);
    }
    std::set<size_t> rows;
    for (size_t row = 0; row < messages_.size(); ++row) {
        const MessageTableItemPtr& item = messages_[row];
        const std::string author = item ? item->authorId() : std::string();
        if (author.empty()) continue;
        // An author the directory no longer lists keeps the record the row had.
        if (auto fresh = links_.directory->getUserInfo(author)) item->setLumUser(std::move(fresh));
        rows.insert(row);
    }
    if (table_ && !rows.empty()) table_->reloadRows(rows);
}

}  // namespace lumoro
