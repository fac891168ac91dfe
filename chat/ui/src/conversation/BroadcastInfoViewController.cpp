/*
 * Shows a broadcast list in the chat info panel by replacing the steps of ChatInfoViewController
 * that depend on what is shown: header, status event, rows, counts, saving and removal.
 * setBroadcast stores the list and then runs the base's setChat, whose rebuild comes back through
 * those replaced steps. Saving and removal change the list object itself and tell the rest of the
 * program through notifications.
 */
#include "chat/ui/conversation/BroadcastInfoViewController.h"

#include "chat/engine/BroadcastRules.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/conversation/BroadcastInfoHeaderView.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

// Stands in when the constructor is given an empty OnlineCounter. It looks all members up again at
// each call.
int32_t countOnline(const TL_broadcast& broadcast) {
    const auto [me, users] = ChatInfoViewController::membersOf(broadcast.participants);
    int32_t online = 0;
    for (const auto& user : users)
        if (isOnline(user, me)) ++online;
    return online;
}

void announceTitle(const std::shared_ptr<TL_broadcast>& broadcast) {
    Notification::performData(BROADCAST_UPDATE_TITLE, std::make_shared<UserInfo>(UserInfo{{KEY_BROADCAST, broadcast}}));
}

}  // namespace

BroadcastInfoViewController::BroadcastInfoViewController(plat::Rect frame, ChatInfoLinks links, OnlineCounter online)
    : ChatInfoViewController(frame, std::move(links)), online_(online ? std::move(online) : OnlineCounter(countOnline)) {}

std::shared_ptr<ChatInfoHeaderView> BroadcastInfoViewController::makeHeaderView(plat::Rect frame) {
    frame.size.height = kBroadcastHeaderHeight;
    return OVView::make<BroadcastInfoHeaderView>(frame);
}

const char* BroadcastInfoViewController::statusEventName() const { return BROADCAST_STATUS; }

void BroadcastInfoViewController::setBroadcast(std::shared_ptr<TL_broadcast> broadcast) {
    broadcast_ = std::move(broadcast);
    // The null chat also clears fullChat_ and resets type_, so a list opens out of edit mode.
    // broadcast_ has to be set by now, because the rebuild reads it.
    setChat(nullptr);
}

std::shared_ptr<TL_conversation> BroadcastInfoViewController::shownDialog() const {
    return broadcast_ ? conversation(*broadcast_) : nullptr;
}

std::vector<std::shared_ptr<ChatParticipantItem>> BroadcastInfoViewController::makeParticipantItems() {
    std::vector<std::shared_ptr<ChatParticipantItem>> items;
    if (!broadcast_) return items;
    const auto [me, users] = membersOf(broadcast_->participants);
    // Users and ids are paired by index, so membersOf has to keep the order of the ids and leave
    // no gaps.
    for (size_t i = 0; i < users.size(); ++i) {
        auto item = makeItem(users[i], broadcast_->participants[i], me);
        item->setIsCanKicked(true);
        items.push_back(std::move(item));
    }
    return items;
}

int32_t BroadcastInfoViewController::membersCount() const {
    return broadcast_ ? int32_t(broadcast_->participants.size()) : 0;
}

// Without a list the answer is -1, where the base gives 0.
int32_t BroadcastInfoViewController::onlineCount() const { return broadcast_ ? online_(*broadcast_) : -1; }

void BroadcastInfoViewController::save() {
    if (broadcast_) {
        broadcast_->setTitle(headerView()->title());
        announceTitle(broadcast_);
        if (auto store = ChatEngine::store()) store->insertBroadcast(broadcast_);
        LUM_LOG_INFO("broadcast list %d saved with a title of %zu bytes", broadcast_->n_id, broadcast_->title.size());
    }
    // Edit mode ends whether or not there was a list to save.
    setType(0);
    buildRightView();
}

// The list is changed and stored before anything is announced.
void BroadcastInfoViewController::kickParticipantByItem(const std::shared_ptr<ChatParticipantItem>& item) {
    // Unlike the base version, this asks no link, waits for no answer and sets no busy mark.
    if (!broadcast_ || !item) return;
    removeParticipant(broadcast_, item->userId());
    tableView()->removeItem(item);
    reloadParticipants();
    LUM_LOG_INFO("broadcast list %d keeps %zu members", broadcast_->n_id, broadcast_->participants.size());
    // The list's id travels under KEY_CHAT_ID, the key by which chatIdOf reads a status event.
    Notification::performData(BROADCAST_STATUS, std::make_shared<UserInfo>(UserInfo{{KEY_CHAT_ID, broadcast_->n_id}}));
    announceTitle(broadcast_);
}

}  // namespace lumoro
