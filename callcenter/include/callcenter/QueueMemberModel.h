#pragma once
// One member of a call queue as the queue detail keeps it: the entry's
// texts and the member's name from the company directory.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace lumoro {

class lumDirectoryUser;

class QueueMemberModel {
public:
    std::string state, user_id, org_id, name, max_no_answer, lumoro_id, member_id, status;
    bool mIsSelect = false;
    // Kept for the record's life once a row has shown the member's presence.
    bool mIsSubscribe = false;

    // From a "queueMembers" entry; the name is that of the last directory
    // user whose account id is the member's (empty with none).
    static std::shared_ptr<QueueMemberModel> fromEntry(const plat::Value& entry,
                                                      const std::vector<std::shared_ptr<lumDirectoryUser>>& users);
};

using QueueMemberPtr = std::shared_ptr<QueueMemberModel>;
using QueueMemberList = std::vector<QueueMemberPtr>;

// The last directory user whose account id is `accountId`, or none.
std::shared_ptr<lumDirectoryUser> directoryUserOf(const std::vector<std::shared_ptr<lumDirectoryUser>>& users,
                                                  const std::string& accountId);

}  // namespace lumoro
