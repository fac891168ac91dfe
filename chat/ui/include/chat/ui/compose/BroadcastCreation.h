#pragma once
// Makes a broadcast list on this machine, as the new-conversation popover
// and the broadcast compose flow both do: a fresh list id no held list has,
// the members in order, an empty title and the time now; the list stored in
// the chat store and held by `BroadcastManager`; its dialog (no messages,
// nothing unread) held by the dialogs cache and stored; one local notice
// "MessageAction.ServiceMessage.CreatedBroadcast" from the own account
// announced and not stored. Answers the dialog to open, or null (and makes
// nothing) without members. Main thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "chat/ui/compose/ComposeLinks.h"
#include "schema/Schema.h"

namespace lumoro {

std::shared_ptr<TL_conversation> createBroadcastList(const std::vector<int32_t>& participants);
// createBroadcastList, then its dialog opened through the links; without
// members an alert ("Compose.BroadcastNotCreated") and false.
bool openNewBroadcastList(const std::vector<int32_t>& participants, const ComposeLinks& links);

}  // namespace lumoro
