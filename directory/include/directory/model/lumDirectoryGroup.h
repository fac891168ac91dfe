#pragma once
// A group of the company directory: its own fields, the users in it and
// its sub-groups (filled by the directory's reader). Groups hold their
// users and sub-groups weakly: the directory owns every record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace lumoro {

class lumDirectoryUser;

class lumDirectoryGroup {
public:
    int32_t id = 0;
    int32_t parent_group_id = 0;
    int32_t admin_id = 0;
    std::string name, groupDescription, ext, phone, headImage;
    std::vector<std::weak_ptr<lumDirectoryUser>> groupUsers;
    std::vector<std::weak_ptr<lumDirectoryGroup>> subGroups;

    static std::shared_ptr<lumDirectoryGroup> decodeDirectoryGroupDictionary(const plat::Value& group);
    void addChildGroup(const std::shared_ptr<lumDirectoryGroup>& group) { subGroups.push_back(group); }
    void addGroupUser(const std::shared_ptr<lumDirectoryUser>& user) { groupUsers.push_back(user); }
};

using lumDirectoryGroupPtr = std::shared_ptr<lumDirectoryGroup>;

}  // namespace lumoro
