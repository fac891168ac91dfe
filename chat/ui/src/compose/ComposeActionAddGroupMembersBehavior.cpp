#include "chat/ui/compose/ComposeActionAddGroupMembersBehavior.h"

#include "conference/compose/ComposeCounterTitle.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"

namespace lumoro {

ComposeActionAddGroupMembersBehavior::ComposeActionAddGroupMembersBehavior(ComposeAction& action, ComposeLinks links,
                                                                           size_t members)
    : ComposeActionBehavior(action), links_(std::move(links)), members_(members) {}

std::string ComposeActionAddGroupMembersBehavior::doneTitle() const {
    return LocalizedStringTable::lookup("Compose.AddMembers");
}

plat::AttributedString ComposeActionAddGroupMembersBehavior::centerTitle() const {
    return composeCounterTitle("Compose.Contacts", true, action().result().multiObjects.size(), limit());
}

void ComposeActionAddGroupMembersBehavior::composeDidDone() {
    LUM_LOG_INFO("adding %zu members to a group chat is not available", action().result().multiObjects.size());
    if (links_.alert) links_.alert(LocalizedStringTable::lookup("Compose.AddMembersUnavailable"), std::string());
    if (links_.goBack) links_.goBack();
}

}  // namespace lumoro
