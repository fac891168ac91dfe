/*
 * Builds the conversation that opening a directory user or a number leads to, taking both ids and
 * the unread count from the first stored summary for that number that is not a group's, and
 * otherwise pairing the store's own call id with the number.
 */
#include "chat/ui/search/OneToOneDialog.h"

#include "chat/ui/conversation/ConversationUser.h"
#include "directory/model/lumDirectoryUser.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {
// Group summaries keep the group's 32-character id as their local id.
constexpr size_t kGroupIdLength = 32;
}  // namespace

std::shared_ptr<TL_conversation> oneToOneDialogWithNumber(sqlBase& store, const std::string& number) {
    auto dialog = std::make_shared<TL_conversation>();
    dialog->wType = 1;
    dialog->mLocalUUID = store.mCallId().value_or("");
    dialog->mRemoteUUID = number;
    if (number.empty()) return dialog;
    if (const auto summaries = store.getSummaryMessagesWithRemoteUUID(number))
        for (const auto& summary : *summaries) {
            // A summary with an empty local id is passed over like a group's, so the ids set above
            // stand when no other is left.
            if (summary.localUuid.size() == kGroupIdLength || summary.localUuid.empty()) continue;
            dialog->mLocalUUID = summary.localUuid;
            dialog->mRemoteUUID = summary.remoteUuid;
            dialog->setUnread_count(summary.hasRead);
            break;
        }
    return dialog;
}

std::shared_ptr<TL_conversation> oneToOneDialogFor(sqlBase& store, const std::shared_ptr<lumDirectoryUser>& user) {
    if (!user) {
        auto dialog = std::make_shared<TL_conversation>();
        dialog->wType = 1;
        return dialog;
    }
    auto dialog = oneToOneDialogWithNumber(store, user->lumUserId());
    attachLumUser(dialog, user);
    return dialog;
}

}  // namespace lumoro
