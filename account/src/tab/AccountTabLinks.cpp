/*
 * Collects the links that the application has left unset, passing each one with its name to
 * noteUnset. Links for which the account tab has its own substitute, such as ownNames or
 * makeAvatarView, are not listed.
 */
#include "account/tab/AccountTabLinks.h"

namespace lumoro {

// For links used by rows, the names here are the same texts the tab logs when an unset one is
// clicked, so change both together.
UnsetLinks AccountTabLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "AccountTabLinks.openCallQueue", openCallQueue);
    noteUnset(unset, "AccountTabLinks.openAutoCallPhone", openAutoCallPhone);
    noteUnset(unset, "AccountTabLinks.openCallCenterProject", openCallCenterProject);
    noteUnset(unset, "AccountTabLinks.openRingGroups", openRingGroups);
    noteUnset(unset, "AccountTabLinks.openDocuments", openDocuments);
    noteUnset(unset, "AccountTabLinks.openRemoteControl", openRemoteControl);
    // The taker's picture goes to updateChatPhoto only where no picker of the application's is set.
    if (!showPhotoPicker) noteUnset(unset, "AccountTabLinks.updateChatPhoto", updateChatPhoto);
    noteUnset(unset, "AccountTabLinks.prepareOwnPictures", prepareOwnPictures);
    noteUnset(unset, "AccountTabLinks.showSettingsWindow", showSettingsWindow);
    noteUnset(unset, "AccountTabLinks.presentSheet", presentSheet);
    noteUnset(unset, "AccountTabLinks.chooseFiles", chooseFiles);
    return unset;
}

}  // namespace lumoro
