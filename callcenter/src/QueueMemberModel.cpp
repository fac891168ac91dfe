/*
 * Turns a queue member entry into a model and completes it with a name from the directory users.
 */
#include "callcenter/QueueMemberModel.h"

#include "callcenter/CallCenterRecords.h"
#include "directory/model/lumDirectoryUser.h"

namespace lumoro {

// Null users are skipped, and if several share the id the last one wins. An empty id returns null
// at once, so it can't match a user whose own id is empty.
std::shared_ptr<lumDirectoryUser> directoryUserOf(const std::vector<std::shared_ptr<lumDirectoryUser>>& users,
                                                  const std::string& accountId) {
    std::shared_ptr<lumDirectoryUser> match;
    if (accountId.empty()) return match;
    for (const auto& user : users)
        if (user && user->lumUserId() == accountId) match = user;
    return match;
}

std::shared_ptr<QueueMemberModel> QueueMemberModel::fromEntry(const plat::Value& entry,
                                                             const std::vector<std::shared_ptr<lumDirectoryUser>>& users) {
    using callcenter::text;
    auto member = std::make_shared<QueueMemberModel>();
    member->lumoro_id = text(entry, "lumoro_id");
    member->state = text(entry, "state");
    member->user_id = text(entry, "user_id");
    member->org_id = text(entry, "org_id");
    // The name comes from the directory, not from the entry; without a matching user it keeps its
    // default.
    if (auto user = directoryUserOf(users, member->lumoro_id)) member->name = user->getName();
    member->max_no_answer = text(entry, "max_no_answer");
    member->member_id = text(entry, "member_id");
    member->status = text(entry, "status");
    return member;
}

}  // namespace lumoro
