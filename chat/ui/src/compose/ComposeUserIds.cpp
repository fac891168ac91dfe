/*
 * Translates between directory users and the integer ids that chat code uses. The users cache is
 * turned into a map from phone to chat id, and userIdIn looks a user up there, with the
 * directory's own id as the fallback. composeUserIdsOf applies this to chosen users;
 * composeExceptionsFor goes the other way, from filtered ids to the lumUserId strings of the users
 * to leave out.
 */
#include "chat/ui/compose/ComposeUserIds.h"

#include <algorithm>
#include <unordered_map>

#include "chat/engine/UsersManager.h"
#include "conference/compose/ComposeAction.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

using ChatIdsByNumber = std::unordered_map<std::string, int32_t>;

// One look at the users cache for a whole list of rows.
ChatIdsByNumber chatIdsByNumber() {
    ChatIdsByNumber ids;
    // emplace keeps the first entry, so when two chat users share a phone the earlier one in the
    // cache wins.
    for (const auto& chatUser : UsersManager::sharedManager().all())
        if (chatUser && chatUser->n_id != 0 && !chatUser->phone.empty()) ids.emplace(chatUser->phone, chatUser->n_id);
    return ids;
}

// The chat id wins over the directory id: a user whose lumUserId matches a cached phone with id 7
// gives 7 even if its record's ID is 12.
std::optional<int32_t> userIdIn(const ChatIdsByNumber& chatIds, const DirectoryUserRecord& user) {
    if (auto chatId = chatIds.find(user.lumUserId()); chatId != chatIds.end()) return chatId->second;
    const auto* record = dynamic_cast<const lumDirectoryUser*>(&user);
    if (record && record->ID > 0) return record->ID;
    return std::nullopt;
}

}  // namespace

// Builds the whole map for a single lookup; for a list, composeUserIdsOf builds it once.
std::optional<int32_t> composeUserIdOf(const DirectoryUserRecord& user) { return userIdIn(chatIdsByNumber(), user); }

std::vector<int32_t> composeUserIdsOf(const std::vector<std::shared_ptr<const DirectoryUserRecord>>& users) {
    std::vector<int32_t> ids;
    const ChatIdsByNumber chatIds = chatIdsByNumber();
    for (const auto& user : users) {
        const std::optional<int32_t> id = user ? userIdIn(chatIds, *user) : std::nullopt;
        if (!id) {
            LUM_LOG_WARN("a chosen user has neither a chat id nor a directory id and is left out");
            continue;
        }
        // Ids keep the order of the input and appear once: 7, 12, 7 gives 7, 12.
        if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
    return ids;
}

std::vector<std::shared_ptr<const DirectoryUserRecord>> composeChosenUsers(const ComposeResult& result) {
    std::vector<std::shared_ptr<const DirectoryUserRecord>> users;
    for (const auto& item : result.multiObjects)
        if (item) users.push_back(item->lumUser());
    return users;
}

std::vector<std::string> composeExceptionsFor(const std::vector<int32_t>& filter,
                                              const std::shared_ptr<lumCompanyDirectory>& directory) {
    std::vector<std::string> exceptions;
    if (filter.empty() || !directory || !directory->users) return exceptions;
    const ChatIdsByNumber chatIds = chatIdsByNumber();
    for (const auto& user : *directory->users) {
        if (!user) continue;
        const std::optional<int32_t> id = userIdIn(chatIds, *user);
        if (id && std::find(filter.begin(), filter.end(), *id) != filter.end()) exceptions.push_back(user->lumUserId());
    }
    return exceptions;
}

}  // namespace lumoro
