#pragma once
// The group chat information header's add-members flow: the picker offers
// up to 199 minus the chat's members, "Compose.Contacts" with the counter
// and "Compose.AddMembers". The service has no request that adds members,
// so Done says so in an alert ("Compose.AddMembersUnavailable") and the
// pane goes back: the chat's membership does not change. Main thread only.

#include <cstddef>

#include "chat/ui/compose/ComposeLinks.h"
#include "conference/compose/ComposeAction.h"

namespace lumoro {

class ComposeActionAddGroupMembersBehavior : public ComposeActionBehavior {
public:
    static constexpr size_t kMemberLimit = 199;

    // `members`: how many the chat has now.
    ComposeActionAddGroupMembersBehavior(ComposeAction& action, ComposeLinks links, size_t members);

    void composeDidDone() override;
    std::string doneTitle() const override;
    plat::AttributedString centerTitle() const override;
    size_t limit() const override { return members_ >= kMemberLimit ? 0 : kMemberLimit - members_; }

private:
    ComposeLinks links_;
    size_t members_;
};

}  // namespace lumoro
