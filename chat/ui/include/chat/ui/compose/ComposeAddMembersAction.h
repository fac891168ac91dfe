#pragma once
// The add-members flow of an information header: a group chat's full
// record gets `ComposeActionAddGroupMembersBehavior`, a broadcast list
// `ComposeActionAddBroadcastMembersBehavior`. The members' chat ids become
// the account ids the picker leaves out (ComposeUserIds), so a member is
// never offered again. Anything else gives no flow. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "chat/ui/compose/ComposeLinks.h"
#include "conference/compose/ComposeAction.h"

namespace lumoro {

class TLObject;

std::shared_ptr<ComposeAction> composeAddMembersAction(const ComposeLinks& links, const std::vector<int32_t>& members,
                                                       const std::shared_ptr<TLObject>& object);

}  // namespace lumoro
