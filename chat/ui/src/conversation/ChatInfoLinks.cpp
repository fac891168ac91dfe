/*
 * Lists by name the links left unset. clock and rightViewChanged are not looked at: the panel
 * replaces an unset clock with the main queue's and skips an unset rightViewChanged.
 */
#include "chat/ui/conversation/ChatInfoLinks.h"

namespace lumoro {

UnsetLinks ChatInfoLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "ChatInfoLinks.showUserInfoPage", showUserInfoPage);
    noteUnset(unset, "ChatInfoLinks.navigationGoBack", navigationGoBack);
    noteUnset(unset, "ChatInfoLinks.addMembers", addMembers);
    noteUnset(unset, "ChatInfoLinks.showPhotos", showPhotos);
    noteUnset(unset, "ChatInfoLinks.deleteDialog", deleteDialog);
    noteUnset(unset, "ChatInfoLinks.isLeftPopoverShown", isLeftPopoverShown);
    noteUnset(unset, "ChatInfoLinks.openLink", openLink);
    noteUnset(unset, "ChatInfoLinks.removeMember", removeMember);
    return unset;
}

}  // namespace lumoro
