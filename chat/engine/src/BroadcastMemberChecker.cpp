/*
 * Counts how many members one broadcast has and how many are online, and posts BROADCAST_STATUS
 * when either number changes. A USER_STATUS event hops to the stage queue, where a change for a
 * member triggers a recount; other users are ignored. The first count only sets the baseline and
 * posts nothing.
 */
#include "chat/engine/BroadcastMemberChecker.h"

#include <algorithm>

#include "chat/engine/ASQueue.h"
#include "chat/engine/UsersManager.h"
#include "foundation/Notification.h"

namespace lumoro {
namespace {

constexpr char kBroadcastOnlineKey[] = "online";
constexpr char kBroadcastAllKey[] = "all";

}  // namespace

std::shared_ptr<BroadcastMemberChecker> BroadcastMemberChecker::create(const std::shared_ptr<TL_broadcast>& broadcast) {
    std::shared_ptr<BroadcastMemberChecker> checker(new BroadcastMemberChecker(broadcast));
    // The observer holds a weak pointer, so the subscription doesn't keep the checker alive, and a
    // block still queued when the checker dies does nothing.
    std::weak_ptr<BroadcastMemberChecker> weak = checker;
    Notification::addObserver(checker, USER_STATUS, [weak](const NotificationEvent& event) {
        const int32_t* userId = event.userInfo ? event.userInfo->get<int32_t>(KEY_USER_ID) : nullptr;
        if (!userId) return;
        // The id is copied because the pointer leads into the event's user info, which may be gone
        // when the block runs.
        ASQueue::dispatchOnStageQueue([weak, id = *userId] {
            if (auto alive = weak.lock()) alive->changeOnline(id);
        });
    });
    ASQueue::dispatchOnStageQueue([checker] { checker->reloadParticipants(); }, true);
    return checker;
}

BroadcastMemberChecker::~BroadcastMemberChecker() { Notification::removeObserver(static_cast<const void*>(this)); }

void BroadcastMemberChecker::reloadParticipants() {
    uids_ = broadcast_->participants;
    calcOnline();
}

void BroadcastMemberChecker::calcOnline() {
    const int32_t oldOnline = onlineCount_;
    const uint64_t oldAll = allCount_;
    allCount_ = uids_.size();
    onlineCount_ = UsersManager::sharedManager().onlineCount(uids_);
    // isFirstCall_ turns true after the first count; until then even unchanged numbers go on, so
    // that they use up the silent first pass.
    if (onlineCount_ == oldOnline && allCount_ == oldAll && isFirstCall_) return;
    performNotification();
}

void BroadcastMemberChecker::changeOnline(int32_t userId) {
    if (std::find(uids_.begin(), uids_.end(), userId) != uids_.end()) calcOnline();
}

void BroadcastMemberChecker::performNotification() {
    if (!isFirstCall_) {
        isFirstCall_ = true;
        return;
    }
    Notification::performData(BROADCAST_STATUS,
                              std::make_shared<UserInfo>(UserInfo{{KEY_CHAT_ID, broadcast_->n_id},
                                                                  {kBroadcastOnlineKey, onlineCount_},
                                                                  {kBroadcastAllKey, allCount_}}));
}

}  // namespace lumoro
