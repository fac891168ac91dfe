#include "chat/ui/compose/ComposeActionAddBroadcastMembersBehavior.h"

#include "chat/engine/BroadcastManager.h"
#include "chat/engine/BroadcastMemberChecker.h"
#include "chat/engine/BroadcastRules.h"
#include "chat/engine/ASQueue.h"
#include "chat/ui/compose/ComposeUserIds.h"
#include "conference/compose/ComposeCounterTitle.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

std::shared_ptr<TL_broadcast> ComposeActionAddBroadcastMembersBehavior::broadcast() const {
    const auto* list = std::any_cast<std::shared_ptr<TL_broadcast>>(&action().object());
    return list ? *list : nullptr;
}

size_t ComposeActionAddBroadcastMembersBehavior::limit() const {
    auto list = broadcast();
    const size_t members = list ? list->participants.size() : 0;
    return members >= kListLimit ? 0 : kListLimit - members;
}

std::string ComposeActionAddBroadcastMembersBehavior::doneTitle() const {
    return LocalizedStringTable::lookup("Compose.AddMembers");
}

plat::AttributedString ComposeActionAddBroadcastMembersBehavior::centerTitle() const {
    return composeCounterTitle("Compose.Contacts", true, action().result().multiObjects.size(), limit());
}

void ComposeActionAddBroadcastMembersBehavior::composeDidDone() {
    auto list = broadcast();
    if (!list) {
        LUM_LOG_ERROR("adding members: the flow names no broadcast list");
        return;
    }
    addParticipants(list, composeUserIdsOf(composeChosenUsers(action().result())));
    Notification::performData(BROADCAST_STATUS, std::make_shared<UserInfo>(UserInfo{{KEY_CHAT_ID, list->n_id}}));
    if (auto checker = BroadcastManager::sharedManager().broadcastMembersCheckerById(list->n_id))
        ASQueue::dispatchOnStageQueue([checker] { checker->reloadParticipants(); });
    plat::dispatchMainAfter(kBackDelaySeconds, [goBack = links_.goBack] {
        if (goBack) goBack();
    });
}

}  // namespace lumoro
