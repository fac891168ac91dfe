#include "chat/engine/UserStatusCategory.h"

namespace lumoro {

int32_t lastSeenTime(const SVUserStatus& status) {
    if (dynamic_cast<const TL_userStatusEmpty*>(&status)) return -1;
    return status.expires != 0 ? status.expires : status.was_online;
}

}  // namespace lumoro
