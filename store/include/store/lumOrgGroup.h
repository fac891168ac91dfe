#pragma once
// An organisation group of business cards and its members (rows of
// `OrgGroupTab` and `GroupMemberTab`). Absent texts are stored as "(null)" and
// read back as empty text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "store/lumBizcardRecord.h"

namespace lumoro {

class SqlRow;

struct lumGroupMember {
    using Text = std::optional<std::string>;
    int32_t ID = 0;
    int32_t userid = 0;
    Text groupUUID;
    Text lumUserId;
    Text bizcardUUID;
    Text displayName;
    Text headImage;
    int32_t status = 0;
    // Known only in memory: the member's card, free named values, and
    // whether the member is there for the time being only.
    std::optional<lumBizcardRecord> bizcardRecord;
    plat::Value paramDict = plat::Value::object();
    bool mIsTemp = false;

    static lumGroupMember initWithSqliteStatement(const SqlRow& row);
};

struct lumOrgGroup {
    using Text = std::optional<std::string>;
    int32_t ID = 0;  // 0: not yet stored
    int32_t userid = 0;
    Text UUID;
    Text lumUserID;  // the owner's user id
    Text orgUUID;
    Text parentUUID;
    Text bizcardUUID;
    Text name;
    Text groupType;
    int32_t isOwner = 0;
    Text imagefile;
    int32_t updateTime = 0;
    std::vector<lumGroupMember> groupMembers;

    static lumOrgGroup initWithSqliteStatement(const SqlRow& row);
};

}  // namespace lumoro
