#include "chat/engine/UserStatusCategory.h"

#include <typeinfo>

namespace lumoro {
namespace {

// Member lists read the status of every member at each rebuild: the two
// statuses users carry are told by their exact type first, which costs a
// fraction of the dynamic cast's walk.
bool isEmptyStatus(const SVUserStatus& status) {
    const std::type_info& kind = typeid(status);
    if (kind == typeid(TL_userStatusOffline) || kind == typeid(TL_userStatusOnline)) return false;
    return dynamic_cast<const TL_userStatusEmpty*>(&status) != nullptr;
}

}  // namespace

int32_t lastSeenTime(const SVUserStatus& status) {
    if (isEmptyStatus(status)) return -1;
    return status.expires != 0 ? status.expires : status.was_online;
}

}  // namespace lumoro
