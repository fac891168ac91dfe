/*
 * Collects the names of the links that are still empty, so that gaps in the wiring can be listed
 * in one call; a link is reported only if it has a line here.
 */
#include "chat/ui/profile/UserInfoLinks.h"

namespace lumoro {

UnsetLinks UserInfoLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "UserInfoLinks.sendMessage", sendMessage);
    noteUnset(unset, "UserInfoLinks.shareContact", shareContact);
    noteUnset(unset, "UserInfoLinks.showSharedMedia", showSharedMedia);
    noteUnset(unset, "UserInfoLinks.updateProfilePhoto", updateProfilePhoto);
    noteUnset(unset, "UserInfoLinks.startSecretChat", startSecretChat);
    noteUnset(unset, "UserInfoLinks.deleteSecretChat", deleteSecretChat);
    noteUnset(unset, "UserInfoLinks.showEncryptionKey", showEncryptionKey);
    noteUnset(unset, "UserInfoLinks.clearHistory", clearHistory);
    return unset;
}

}  // namespace lumoro
