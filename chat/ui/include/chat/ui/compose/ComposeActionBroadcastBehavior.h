#pragma once
// The compose flow that makes a broadcast list: up to 100 people on the
// member picker ("Compose.BroadcastTitle" with the counter, Done
// "Compose.Create"), then the list made on this machine
// (`createBroadcastList`) and its conversation opened. Elsewhere (the
// broadcast lists' screen) Done is "Compose.NewBroadcastList" and shows the
// picker with this action. Main thread only.

#include "chat/ui/compose/ComposeLinks.h"
#include "conference/compose/ComposeAction.h"

namespace lumoro {

class ComposeActionBroadcastBehavior : public ComposeActionBehavior {
public:
    static constexpr size_t kMemberLimit = 100;

    ComposeActionBroadcastBehavior(ComposeAction& action, ComposeLinks links)
        : ComposeActionBehavior(action), links_(std::move(links)) {}

    void composeDidDone() override;
    void composeDidCancel() override;
    std::string doneTitle() const override;
    plat::AttributedString centerTitle() const override;
    size_t limit() const override { return kMemberLimit; }

    void createBroadcast();

private:
    bool pickerShows() const;
    ComposeLinks links_;
};

}  // namespace lumoro
