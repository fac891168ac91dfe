/*
 * Builds a UserInfo from a dictionary's entries; a value that is not an object gives an empty one,
 * never null.
 */
#include "foundation/NotificationEvent.h"

namespace lumoro {

std::shared_ptr<UserInfo> UserInfo::fromValue(const plat::Value& dictionary) {
    auto info = std::make_shared<UserInfo>();
    if (!dictionary.is_object()) return info;
    for (const auto& [key, value] : dictionary.items()) info->set(key, plat::Value(value));
    return info;
}

}  // namespace lumoro
