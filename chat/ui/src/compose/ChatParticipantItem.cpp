#include "chat/ui/compose/ChatParticipantItem.h"

#include <functional>

#include "chat/engine/UsersManager.h"

namespace lumoro {

ChatParticipantItem::ChatParticipantItem(const SVChatParticipant& participant, UsersManager* users)
    : user_((users ? *users : UsersManager::sharedManager()).find(participant.user_id)),
      userId_(participant.user_id) {}

ChatParticipantItem::ChatParticipantItem(std::shared_ptr<SVUser> user)
    : user_(std::move(user)), userId_(user_ ? user_->n_id : 0) {}

uint64_t ChatParticipantItem::hashOfUser(int32_t userId) { return std::hash<int64_t>{}(int64_t{userId}); }

// An unknown user still has the record's id: two records of one id are one row.
uint64_t ChatParticipantItem::hash() { return hashOfUser(userId_); }

}  // namespace lumoro
