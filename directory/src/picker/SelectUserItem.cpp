/*
 * Wraps a directory user as a picker row, taking its title and second line once, at construction;
 * an item without a user keeps the default texts and hashes to 1.
 */
#include "directory/picker/SelectUserItem.h"

#include <functional>

#include "directory/model/lumDirectoryUser.h"
#include "foundation/StringUtils.h"

namespace lumoro::picker {

SelectUserItem::SelectUserItem(std::shared_ptr<lumDirectoryUser> user) : lumUser(std::move(user)) {
    if (!lumUser) return;
    title = titleOf(*lumUser);
    lastSeen = lastSeenOf(*lumUser);
}

// Only the user id enters the hash, so a changed name or extension does not alter it.
uint64_t SelectUserItem::hashOf(const lumDirectoryUser& user) {
    const uint64_t hashed = std::hash<std::string>{}("user:" + user.lumUserId());
    // 0 means "not computed" to the kit, all ones is the search row.
    return hashed == 0 || hashed == SelectUsersSearchItem::kHash ? 1 : hashed;
}

uint64_t SelectUserItem::hash() { return lumUser ? hashOf(*lumUser) : 1; }

// Only the user is carried over: selection and layout points start from their defaults.
std::shared_ptr<SelectUserItem> SelectUserItem::copy() const { return std::make_shared<SelectUserItem>(lumUser); }

std::string SelectUserItem::titleOf(const lumDirectoryUser& user) { return user.getName(); }

std::string SelectUserItem::lastSeenOf(const lumDirectoryUser& user) {
    // User "ann" with extension "101" reads "ann Ext:101".
    if (user.ext && !user.ext->empty()) return user.lumUserId() + " Ext:" + *user.ext;
    return user.lumUserId();
}

}  // namespace lumoro::picker
