#pragma once
// The broadcast lists of the signed-in account, by list id, on the stage
// queue, with one online counter per list somebody asked about. Every list
// added through `addAndStore` is also written to the chat store, and
// `loadBroadcastList` fills the cache from the store at sign-in, so a list
// outlives the process. `newBroadcastId` draws ids until one is free, so a
// new list never replaces another.
//
//   BroadcastManager& lists = BroadcastManager::sharedManager();
//   auto list = TL_broadcast::create(lists.newBroadcastId(), {5, 7}, "", now);
//   lists.addAndStore(list);
//   int32_t online = lists.getOnlineCount(list->n_id);   // -1: not held

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "chat/engine/SharedManager.h"
#include "schema/Schema.h"

namespace lumoro {

class BroadcastMemberChecker;

class BroadcastManager : public SharedManager<TL_broadcast> {
public:
    static BroadcastManager& sharedManager();
    BroadcastManager() = default;
    ~BroadcastManager() override;

    // Queued: the stored lists join the cache (in their order), then the
    // completion runs on the stage queue.
    void loadBroadcastList(std::vector<std::shared_ptr<TL_broadcast>> stored, std::function<void()> completion = {});
    // Queued: the list joins the cache and is written to the chat store.
    void addAndStore(const std::shared_ptr<TL_broadcast>& broadcast);
    // Waiting: a random positive id that no held list has.
    int32_t newBroadcastId() const;

    // Waiting: the list's online count, its counter made on first asking;
    // -1 for a list that is not held.
    int32_t getOnlineCount(int32_t broadcastId);
    // Waiting: the list's counter, or null (never makes one).
    std::shared_ptr<BroadcastMemberChecker> broadcastMembersCheckerById(int32_t broadcastId) const;

protected:
    void dropped() override { membersChecker_.clear(); }

private:
    std::map<int32_t, std::shared_ptr<BroadcastMemberChecker>> membersChecker_;  // stage queue
};

}  // namespace lumoro
