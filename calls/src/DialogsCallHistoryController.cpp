#include "calls/DialogsCallHistoryController.h"

#include <algorithm>

#include "calls/CallScreenLinks.h"
#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

DialogsCallHistoryController& DialogsCallHistoryController::sharedController() {
    static DialogsCallHistoryController* const controller = new DialogsCallHistoryController();
    return *controller;
}

void DialogsCallHistoryController::next(int32_t offset, int32_t limit, const Callback& callback,
                                        const UsersCallback&) {
    isLoading_ = true;
    if (state_ == 0)
        loadlocal(offset, limit, callback);
    else
        loadremote(offset, limit, callback);
}

// The page is always the newest 30 rows, whatever offset and limit ask for:
// the list reloads in full and never pages further.
void DialogsCallHistoryController::loadlocal(int32_t, int32_t, const Callback& callback) {
    std::vector<CallHistoryItem> items;
    if (store_) {
        for (const auto& record : store_->getHistoryByBatch(0, kPageSize)) {
            auto item = CallHistoryItem::fromRecord(record, *store_);
            auto conversation = std::make_shared<TL_conversation>();
            conversation->wType = 1;
            conversation->last_message_date = record.createTime;
            conversation->content = CallHistoryItem::contentText(record.historyType);
            conversation->mLocalUUID = record.localuuid;
            conversation->mRemoteUUID = record.remoteuuid;
            conversation->setUnread_count(0);
            item.conversation = std::move(conversation);
            if (directory_) item.lumUser = directory_->userWithNumber(record.contact);
            items.push_back(std::move(item));
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const CallHistoryItem& a, const CallHistoryItem& b) {
        return a.conversation->last_message_date > b.conversation->last_message_date;
    });
    if (callback) callback(items);
}

void DialogsCallHistoryController::loadremote(int32_t offset, int32_t, const Callback&) {
    LUM_LOG_RAW(plat::log::Level::Info, "%s [Line %d] load remote!!! offset %d", __func__, __LINE__, offset);
}

}  // namespace lumoro
