/*
 * Chooses a presence icon by name: an online mobile goes before an online hardphone, and no
 * endpoint or any other status gives the offline icon.
 */
#include "directory/records/PresenceIcon.h"

#include "directory/model/lumUserEndpoint.h"

namespace lumoro {

std::string presenceIconName(const lumUserEndpoint* endpoint) {
    if (!endpoint) return "icon_offline";
    if (endpoint->mobile1Status == "online") return "icon_mobile_online";
    if (endpoint->hardphone1Status == "online") return "icon_hardphone_online";
    return "icon_offline";
}

}  // namespace lumoro
