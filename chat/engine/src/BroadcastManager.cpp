#include "chat/engine/BroadcastManager.h"

#include <random>

#include "chat/engine/BroadcastMemberChecker.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatStoreLink.h"
#include "platform/core/Log.h"

namespace lumoro {

BroadcastManager& BroadcastManager::sharedManager() {
    static auto* instance = new BroadcastManager();
    return *instance;
}

BroadcastManager::~BroadcastManager() { settle(); }

void BroadcastManager::loadBroadcastList(std::vector<std::shared_ptr<TL_broadcast>> stored,
                                         std::function<void()> completion) {
    ASQueue::dispatchOnStageQueue([this, stored = std::move(stored), completion = std::move(completion)] {
        for (const auto& list : stored)
            if (list && list->n_id != 0) insertHeld(list, list->n_id);
        LUM_LOG_INFO("the broadcast cache holds %zu stored lists", list_.size());
        if (completion) completion();
    });
}

void BroadcastManager::addAndStore(const std::shared_ptr<TL_broadcast>& broadcast) {
    if (!broadcast) return;
    add({broadcast});
    if (auto store = ChatEngine::store()) store->insertBroadcast(broadcast);
    else LUM_LOG_WARN("no chat store: broadcast list %d is kept for this run only", broadcast->n_id);
}

int32_t BroadcastManager::newBroadcastId() const {
    static std::mt19937 draws{std::random_device{}()};
    std::uniform_int_distribution<int32_t> ids(1, INT32_MAX);
    int32_t id = 0;
    ASQueue::dispatchOnStageQueue(
        [&] {
            do id = ids(draws);
            while (heldUnder(id));
        },
        true);
    return id;
}

int32_t BroadcastManager::getOnlineCount(int32_t broadcastId) {
    int32_t count = -1;
    ASQueue::dispatchOnStageQueue(
        [&] {
            auto checker = membersChecker_.find(broadcastId);
            if (checker == membersChecker_.end()) {
                auto held = heldUnder(broadcastId);
                if (!held) return;
                checker = membersChecker_.emplace(broadcastId, BroadcastMemberChecker::create(held)).first;
            }
            count = checker->second->onlineCount();
        },
        true);
    return count;
}

std::shared_ptr<BroadcastMemberChecker> BroadcastManager::broadcastMembersCheckerById(int32_t broadcastId) const {
    std::shared_ptr<BroadcastMemberChecker> found;
    ASQueue::dispatchOnStageQueue(
        [&] {
            if (auto at = membersChecker_.find(broadcastId); at != membersChecker_.end()) found = at->second;
        },
        true);
    return found;
}

}  // namespace lumoro
