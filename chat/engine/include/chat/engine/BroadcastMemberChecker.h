#pragma once
// Counts the members of one broadcast list the users cache holds as online.
// It follows USER_STATUS of its members only, and from its second change on
// posts BROADCAST_STATUS {"chat_id", "online", "all"}; the first count
// announces nothing. Made by `BroadcastManager::getOnlineCount`.

#include <cstdint>
#include <memory>
#include <vector>

#include "schema/Schema.h"

namespace lumoro {

class BroadcastMemberChecker : public std::enable_shared_from_this<BroadcastMemberChecker> {
public:
    // Observes USER_STATUS and makes the first count (stage queue, inline there).
    static std::shared_ptr<BroadcastMemberChecker> create(const std::shared_ptr<TL_broadcast>& broadcast);
    ~BroadcastMemberChecker();

    // Stage queue from here on: the members again (after a change of the list), then a count.
    void reloadParticipants();
    void calcOnline();
    int32_t onlineCount() const { return onlineCount_; }
    uint64_t allCount() const { return allCount_; }
    const std::shared_ptr<TL_broadcast>& broadcast() const { return broadcast_; }

private:
    explicit BroadcastMemberChecker(std::shared_ptr<TL_broadcast> broadcast) : broadcast_(std::move(broadcast)) {}
    void changeOnline(int32_t userId);
    void performNotification();

    std::shared_ptr<TL_broadcast> broadcast_;
    std::vector<int32_t> uids_;
    int32_t onlineCount_ = 0;
    uint64_t allCount_ = 0;
    bool isFirstCall_ = false;
};

}  // namespace lumoro
