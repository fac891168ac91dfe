#include "calls/DialogsCallHistoryController.h"

#include <algorithm>
#include <ctime>

#include "calls/CallScreenLinks.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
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
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        for (const auto& record : store_->getHistoryByBatch(0, kPageSize)) {
            if (!isShowable(record, now)) continue;
            auto item = CallHistoryItem::fromRecord(record, *store_);
            auto conversation = std::make_shared<TL_conversation>();
            conversation->wType = 1;
            conversation->last_message_date = record.createTime;
            conversation->content = CallHistoryItem::contentText(record.historyType, record.isVideoCall);
            conversation->mLocalUUID = record.localuuid;
            conversation->mRemoteUUID = record.remoteuuid;
            conversation->setUnread_count(0);
            item.conversation = std::move(conversation);
            if (directory_) {
                item.lumUser = directory_->userWithNumber(record.contact);
                fetchPictures(item);
            }
            items.push_back(std::move(item));
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const CallHistoryItem& a, const CallHistoryItem& b) {
        return a.conversation->last_message_date > b.conversation->last_message_date;
    });
    LUM_LOG_INFO("call history: %zu rows", items.size());
    for (const auto& item : items)
        LUM_LOG_INFO("call history row of %s: %s", item.record.contact.c_str(), item.conversation->content.c_str());
    if (callback) callback(items);
}

// The row's own picture (the card's head image, else the address book's),
// and the directory user's. Either may land after the rows were handed
// over: its row is redrawn then.
void DialogsCallHistoryController::fetchPictures(CallHistoryItem& item) {
    const auto landedIn = [landed = pictureLanded_, rowId = item.record.ID](std::shared_ptr<plat::ImagePtr> slot) {
        return [slot = std::move(slot), landed, rowId](plat::ImagePtr picture) {
            plat::runOnMainQueue([slot, picture, landed, rowId] {
                if (!picture) return;
                *slot = picture;
                if (*landed) (*landed)(rowId);
            });
        };
    };
    item.contactPicture = std::make_shared<plat::ImagePtr>();
    *item.contactPicture = item.getContactImage(*directory_, landedIn(item.contactPicture));
    if (!item.lumUser || item.lumUser->placeholder) return;
    item.picture = std::make_shared<plat::ImagePtr>();
    directory_->fetchPicture(*item.lumUser, landedIn(item.picture));
}

// A row without a party names nobody to call back, and one dated ahead of
// the clock would stay at the top over every real call: both are left out.
bool DialogsCallHistoryController::isShowable(const lumHistoryRecord& record, int64_t now) {
    if (record.contact.empty()) {
        LUM_LOG_WARN("call history row %d has no number; it is not shown", record.ID);
        return false;
    }
    if (record.createTime > now + kClockSkewSeconds) {
        LUM_LOG_WARN("call history row %d is dated %d, ahead of the clock; it is not shown", record.ID,
                     record.createTime);
        return false;
    }
    return true;
}

void DialogsCallHistoryController::loadremote(int32_t offset, int32_t, const Callback&) {
    LUM_LOG_RAW(plat::log::Level::Info, "%s [Line %d] load remote!!! offset %d", __func__, __LINE__, offset);
}

}  // namespace lumoro
