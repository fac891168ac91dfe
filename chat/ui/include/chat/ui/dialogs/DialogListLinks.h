#pragma once
// What the dialog list asks of the application around it: opening a
// dialog in the right pane, the right pane's modal picker and open dialog,
// the left column's unread count and width, and the confirmation before a
// conversation is deleted. Unset links do nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "schema/Schema.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class sqlBase;

struct DialogListLinks {
    using DialogPtr = std::shared_ptr<TL_conversation>;

    // The local store (none: the shared one).
    sqlBase* store = nullptr;
    // Opens the dialog in the right pane (which resets its unread counter).
    std::function<void(const DialogPtr&)> open;
    // A picker waits for a target conversation; it is handed the dialog.
    std::function<bool()> isModalViewActive;
    std::function<void(const DialogPtr&)> modalViewSendAction;
    // The dialog the conversation screen holds, and whether it is in front.
    std::function<DialogPtr()> openDialog;
    std::function<bool()> isConversationInFront;
    // The composer of the conversation in front takes the keyboard.
    std::function<void()> focusComposer;
    // Asks the user before a deletion; `confirmed` runs when they agree.
    std::function<void(const DialogPtr&, std::function<void()> confirmed)> confirmDelete;
    // The conversation screen forgets a deleted dialog it shows.
    std::function<void(const DialogPtr&)> dialogDeleted;
    // The left column's and the launcher's unread total.
    std::function<void(int32_t total)> setUnreadCount;
    // Remembers the column's size (once per live resize).
    std::function<void(plat::Size)> saveColumnSize;

    UnsetLinks missing() const;
};

}  // namespace lumoro
