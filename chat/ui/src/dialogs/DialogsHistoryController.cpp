#include "chat/ui/dialogs/DialogsHistoryController.h"

#include <algorithm>

#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/dialogs/SummaryContent.h"
#include "conference/lumConference.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

// Summaries keep milliseconds, group records seconds: the list orders
// and shows seconds.
int64_t inSeconds(int64_t time) { return time > 999999999999LL ? time / 1000 : time; }

std::shared_ptr<TL_conversation> emptyDialog(int32_t kind) {
    auto dialog = std::make_shared<TL_conversation>();
    dialog->wType = kind;
    return dialog;
}

std::shared_ptr<TL_conversation> groupDialog(int32_t kind, const ConferenceRow& row, const std::string& ownId,
                                             sqlBase& store) {
    auto conference = lumConference::initWithRow(row);
    auto dialog = emptyDialog(kind);
    dialog->setLast_message_date(conference->createTime);
    dialog->content = LocalizedStringTable::lookup(kind == kDialogGroupChat ? "[Group Chat]" : "[Conference]");
    dialog->mLocalUUID = ownId;
    dialog->mRemoteUUID = conference->groupUuid.value_or("");
    conference->hasRead = store.getConfSummery(std::nullopt, dialog->mRemoteUUID);
    dialog->setUnread_count(conference->hasRead);
    dialog->conference = std::move(conference);
    return dialog;
}

}  // namespace

DialogsHistoryController& DialogsHistoryController::sharedController() {
    static DialogsHistoryController shared;
    return shared;
}

sqlBase& DialogsHistoryController::store() const { return store_ ? *store_ : sqlBase::shareMyDdataBase(); }

void DialogsHistoryController::next(int32_t offset, int32_t limit, const Callback& callback,
                                    const std::function<void()>& usersCallback) {
    (void)usersCallback;
    isLoading_ = true;
    if (state_ == 0) loadlocal(offset, limit, callback);
    else loadremote(offset, limit, callback);
}

void DialogsHistoryController::loadlocal(int32_t offset, int32_t limit, const Callback& callback) {
    (void)offset;
    (void)limit;
    const Dialogs dialogs = buildDialogs();
    if (callback) callback(dialogs);
}

void DialogsHistoryController::loadremote(int32_t offset, int32_t limit, const Callback& callback) {
    (void)limit;
    (void)callback;
    LUM_LOG_INFO("%s [Line %d] load remote!!! offset %d", "loadremote", 113, offset);
}

DialogsHistoryController::Dialogs DialogsHistoryController::buildDialogs() const {
    sqlBase& local = store();
    const std::string ownId = local.mCallId().value_or("");
    DirectoryHolder* directory = directory_ ? directory_ : DirectoryHolder::installed();
    // Ordered by milliseconds, so two texts of one second keep their order.
    std::vector<std::pair<int64_t, std::shared_ptr<TL_conversation>>> ordered;
    const auto summaries = local.getSummaryMessages();
    const auto groupChats = local.getGroupChatInfos();
    const auto conferences = local.getConferenceInfos();
    if (summaries) {
        ordered.reserve(summaries->size());
        for (const auto& summary : *summaries) {
            if (summary.localUuid.empty() && summary.remoteUuid.empty()) continue;
            const bool groupLocal = summary.localUuid.size() == kGroupIdLength;
            if (summary.remoteUuid == ownId && !groupLocal) continue;
            auto dialog = emptyDialog(kDialogOneToOne);
            dialog->setLast_message_date(inSeconds(summary.createTime));
            attachSummaryContent(dialog, summary.content);
            dialog->mLocalUUID = summary.localUuid;
            dialog->mRemoteUUID = summary.remoteUuid;
            dialog->setUnread_count(summary.hasRead);
            if (!groupLocal && directory) {
                // The store keeps the other party's number beside the ids.
                auto user = directory->getUserInfo(summary.remoteUuid);
                if (!user && !summary.contact.empty() && summary.contact != summary.remoteUuid)
                    user = directory->getUserInfo(summary.contact);
                attachLumUser(dialog, std::move(user));
            }
            const int64_t key = summary.createTime > 999999999999LL ? summary.createTime : summary.createTime * 1000;
            ordered.emplace_back(key, std::move(dialog));
        }
    }
    auto addGroups = [&](const auto& rows, int32_t kind) {
        if (!rows) return;
        for (const auto& row : *rows) {
            auto dialog = groupDialog(kind, row, ownId, local);
            ordered.emplace_back(dialog->last_message_date * 1000, std::move(dialog));
        }
    };
    addGroups(groupChats, kDialogGroupChat);
    addGroups(conferences, kDialogConference);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Dialogs dialogs;
    dialogs.reserve(ordered.size());
    for (auto& entry : ordered) dialogs.push_back(std::move(entry.second));
    return dialogs;
}

}  // namespace lumoro
