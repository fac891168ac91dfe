#include "chat/ui/compose/ComposeAddMembersAction.h"

#include "chat/ui/compose/ComposeActionAddBroadcastMembersBehavior.h"
#include "chat/ui/compose/ComposeActionAddGroupMembersBehavior.h"
#include "chat/ui/compose/ComposeUserIds.h"
#include "platform/core/Log.h"
#include "schema/Schema.h"

namespace lumoro {

std::shared_ptr<ComposeAction> composeAddMembersAction(const ComposeLinks& links, const std::vector<int32_t>& members,
                                                       const std::shared_ptr<TLObject>& object) {
    std::vector<std::string> exceptions =
        composeExceptionsFor(members, links.directory ? links.directory() : nullptr);
    if (auto list = std::dynamic_pointer_cast<TL_broadcast>(object))
        return ComposeAction::initWithBehaviorClass(
            [links](ComposeAction& action) {
                return std::make_unique<ComposeActionAddBroadcastMembersBehavior>(action, links);
            },
            std::move(exceptions), list);
    if (auto chat = std::dynamic_pointer_cast<SVChatFull>(object)) {
        const size_t count = members.size();
        return ComposeAction::initWithBehaviorClass(
            [links, count](ComposeAction& action) {
                return std::make_unique<ComposeActionAddGroupMembersBehavior>(action, links, count);
            },
            std::move(exceptions), object);
    }
    LUM_LOG_WARN("adding members: the header names neither a group chat nor a broadcast list");
    return nullptr;
}

}  // namespace lumoro
