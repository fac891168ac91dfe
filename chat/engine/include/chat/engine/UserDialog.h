#pragma once
// The one-to-one dialog of a user, as the screens that open it need it:
// the dialogs manager's record, else the chat store's (which the manager
// then holds), else a new placeholder of the manager's. A screen that mutes
// or clears the conversation thus acts on the record that is kept.

#include <cstdint>
#include <memory>

#include "schema/Schema.h"

namespace lumoro {

// Waits for the stage queue; a user id of 0 has no dialog.
std::shared_ptr<TL_conversation> dialogForUser(int32_t userId);

}  // namespace lumoro
