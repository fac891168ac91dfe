/*
 * Makes a user record for the account's own number when the stored users hold none. The names come
 * from the directory if it knows the number; otherwise the number stands in as the first name.
 */
#include "app/OwnChatUser.h"

#include <algorithm>

#include "chat/engine/UserCategory.h"
#include "chat/store/DirectoryLookup.h"

namespace lumoro {

std::pair<std::string, std::string> namesOfDirectoryName(const std::string& name) {
    // "Anna Berg (Sales)" is cut to "Anna Berg" and split at the first blank into "Anna" and
    // "Berg"; without " (" the whole name is used.
    std::string plain = name.substr(0, name.find(" ("));
    const size_t blank = plain.find(' ');
    if (blank == std::string::npos) return {plain, {}};
    return {plain.substr(0, blank), plain.substr(blank + 1)};
}

std::shared_ptr<SVUser> ownChatUser(const std::vector<std::shared_ptr<SVUser>>& stored, const std::string& number,
                                    DirectoryLookup* directory) {
    if (number.empty()) return nullptr;
    int32_t highest = 0;
    for (const auto& user : stored) {
        if (!user) continue;
        // A stored self user ends the search, so no second one is made.
        if (type(user) == user_type::kSelf) return nullptr;
        highest = std::max(highest, user->n_id);
    }
    std::pair<std::string, std::string> names{number, {}};
    if (auto record = directory ? directory->getUserInfo(number) : nullptr; record && !record->getName().empty())
        names = namesOfDirectoryName(record->getName());
    // One above the highest stored id cannot clash with a stored user; an empty list gives 1.
    return TL_userSelf::create(highest + 1, names.first, names.second, number, nullptr, nullptr, false);
}

}  // namespace lumoro
