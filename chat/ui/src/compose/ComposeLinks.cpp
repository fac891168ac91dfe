/*
 * Builds the report of unset links: missing() passes each link named here to noteUnset with its
 * full name, so a link without a line here cannot show up in it.
 */
#include "chat/ui/compose/ComposeLinks.h"

namespace lumoro {

UnsetLinks ComposeLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "ComposeLinks.showComposeCreateChat", showComposeCreateChat);
    noteUnset(unset, "ComposeLinks.goBack", goBack);
    noteUnset(unset, "ComposeLinks.showComposePicker", showComposePicker);
    noteUnset(unset, "ComposeLinks.openConversation", openConversation);
    noteUnset(unset, "ComposeLinks.openUserConversation", openUserConversation);
    noteUnset(unset, "ComposeLinks.alert", alert);
    noteUnset(unset, "ComposeLinks.telephony", telephony);
    return unset;
}

}  // namespace lumoro
