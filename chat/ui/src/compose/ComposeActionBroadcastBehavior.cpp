#include "chat/ui/compose/ComposeActionBroadcastBehavior.h"

#include "chat/ui/compose/BroadcastCreation.h"
#include "chat/ui/compose/ComposePickerViewController.h"
#include "chat/ui/compose/ComposeUserIds.h"
#include "conference/compose/ComposeCounterTitle.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"

namespace lumoro {

bool ComposeActionBroadcastBehavior::pickerShows() const {
    return std::dynamic_pointer_cast<ComposePickerViewController>(action().currentViewController()) != nullptr;
}

std::string ComposeActionBroadcastBehavior::doneTitle() const {
    return LocalizedStringTable::lookup(pickerShows() ? "Compose.Create" : "Compose.NewBroadcastList");
}

plat::AttributedString ComposeActionBroadcastBehavior::centerTitle() const {
    const bool picker = pickerShows();
    return composeCounterTitle(picker ? "Compose.BroadcastTitle" : "ComposeMenu.Broadcast", picker,
                               action().result().multiObjects.size(), limit());
}

void ComposeActionBroadcastBehavior::composeDidDone() {
    if (!pickerShows()) {
        if (links_.showComposePicker) links_.showComposePicker(action().shared_from_this());
        else LUM_LOG_ERROR("no right pane to show the member picker");
        return;
    }
    if (auto delegate = this->delegate()) delegate->behaviorDidStartRequest();
    createBroadcast();
}

void ComposeActionBroadcastBehavior::composeDidCancel() {
    if (auto delegate = this->delegate()) delegate->behaviorDidEndRequest();
}

void ComposeActionBroadcastBehavior::createBroadcast() {
    const std::vector<int32_t> members = composeUserIdsOf(composeChosenUsers(action().result()));
    if (auto delegate = this->delegate()) delegate->behaviorDidEndRequest();
    openNewBroadcastList(members, links_);
}

}  // namespace lumoro
