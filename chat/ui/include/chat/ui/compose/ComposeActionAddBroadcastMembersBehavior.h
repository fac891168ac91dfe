#pragma once
// The compose flow that adds people to a broadcast list (the action's
// object, a `TL_broadcast`; its members are the action's filter): as many
// as bring the list to 100, "Compose.Contacts" with the counter, Done
// "Compose.AddMembers". Done appends the new members and stores the list,
// posts BROADCAST_STATUS {"chat_id"}, recounts the list's online counter
// and goes back one screen 0.2 seconds later. Main thread only.

#include <memory>

#include "chat/ui/compose/ComposeLinks.h"
#include "conference/compose/ComposeAction.h"
#include "schema/Schema.h"

namespace lumoro {

class ComposeActionAddBroadcastMembersBehavior : public ComposeActionBehavior {
public:
    static constexpr size_t kListLimit = 100;
    static constexpr double kBackDelaySeconds = 0.2;

    ComposeActionAddBroadcastMembersBehavior(ComposeAction& action, ComposeLinks links)
        : ComposeActionBehavior(action), links_(std::move(links)) {}

    std::shared_ptr<TL_broadcast> broadcast() const;
    void composeDidDone() override;
    std::string doneTitle() const override;
    plat::AttributedString centerTitle() const override;
    size_t limit() const override;

private:
    ComposeLinks links_;
};

}  // namespace lumoro
