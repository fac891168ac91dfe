/*
 * Repeats a status notification for each watched user on a timer. users_ and timer_ are changed on
 * the stage queue, and each change ends in checkAndStart, so the timer exists just while somebody
 * is watched.
 */
#include "chat/engine/OnlineNotificationManager.h"

#include <algorithm>

#include "chat/engine/ASQueue.h"
#include "foundation/Notification.h"

namespace lumoro {

OnlineNotificationManager& OnlineNotificationManager::instance() {
    static auto* shared = new OnlineNotificationManager();
    return *shared;
}

OnlineNotificationManager::~OnlineNotificationManager() {
    ASQueue::dispatchOnStageQueue(
        [this] {
            // With the list empty, checkAndStart invalidates the timer, whose callback holds this
            // object; waiting for that keeps it from outliving the object.
            users_.clear();
            checkAndStart();
        },
        true);
}

void OnlineNotificationManager::addUser(const std::shared_ptr<SVUser>& user) {
    ASQueue::dispatchOnStageQueue([this, user] {
        if (user && std::find(users_.begin(), users_.end(), user) == users_.end()) users_.push_back(user);
        checkAndStart();
    });
}

void OnlineNotificationManager::removeUser(const std::shared_ptr<SVUser>& user) {
    ASQueue::dispatchOnStageQueue([this, user] {
        users_.erase(std::remove(users_.begin(), users_.end(), user), users_.end());
        checkAndStart();
    });
}

void OnlineNotificationManager::notify() {
    for (const auto& user : users_)
        Notification::performData(USER_STATUS, std::make_shared<UserInfo>(UserInfo{{KEY_USER_ID, user->n_id}}));
}

bool OnlineNotificationManager::isTicking() const {
    bool ticking = false;
    ASQueue::dispatchOnStageQueue([&] { ticking = timer_ != nullptr; }, true);
    return ticking;
}

void OnlineNotificationManager::checkAndStart() {
    // Does nothing when the timer already matches the list, so adding a second user does not
    // restart the tick.
    if (!users_.empty() && !timer_) {
        timer_ = SVTimer::create(kTickSeconds, true, [this] { notify(); }, ASQueue::globalQueue().nativeQueue());
        timer_->start();
    } else if (users_.empty() && timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

}  // namespace lumoro
