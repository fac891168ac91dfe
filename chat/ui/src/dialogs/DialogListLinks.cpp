/*
 * Passes each dialog list link with a printable name to noteUnset and returns the UnsetLinks that
 * were gathered.
 */
#include "chat/ui/dialogs/DialogListLinks.h"

namespace lumoro {

UnsetLinks DialogListLinks::missing() const {
    UnsetLinks unset;
    // The quoted name is typed by hand: renaming a link means changing its string too, and a link
    // added later goes unreported until it gets a line here.
    noteUnset(unset, "DialogListLinks.open", open);
    noteUnset(unset, "DialogListLinks.isModalViewActive", isModalViewActive);
    noteUnset(unset, "DialogListLinks.modalViewSendAction", modalViewSendAction);
    noteUnset(unset, "DialogListLinks.openDialog", openDialog);
    noteUnset(unset, "DialogListLinks.isConversationInFront", isConversationInFront);
    noteUnset(unset, "DialogListLinks.focusComposer", focusComposer);
    noteUnset(unset, "DialogListLinks.confirmDelete", confirmDelete);
    noteUnset(unset, "DialogListLinks.dialogDeleted", dialogDeleted);
    noteUnset(unset, "DialogListLinks.setUnreadCount", setUnreadCount);
    noteUnset(unset, "DialogListLinks.saveColumnSize", saveColumnSize);
    return unset;
}

}  // namespace lumoro
