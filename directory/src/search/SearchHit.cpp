/*
 * Identifies a hit: id() exists for users only, while object() gives the address of the user or
 * else the group, null when neither is set.
 */
#include "directory/search/SearchHit.h"

#include "directory/model/lumDirectoryUser.h"

namespace lumoro {

std::optional<std::string> SearchHit::id() const {
    if (user) return user->lumUserId();
    return std::nullopt;
}

const void* SearchHit::object() const {
    return user ? static_cast<const void*>(user.get()) : static_cast<const void*>(group.get());
}

}  // namespace lumoro
