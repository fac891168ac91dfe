// Organisation groups (`OrgGroupTab`) and their members (`GroupMemberTab`),
// tied by `Group_UUID` = `UUID`.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

int32_t sqlBase::insertOrgGroupTab(const std::optional<std::string>& uuid, const std::optional<std::string>& ownerUserId,
                                   const std::optional<std::string>& orgUUID,
                                   const std::optional<std::string>& parentUUID,
                                   const std::optional<std::string>& bizcardUUID,
                                   const std::optional<std::string>& name, const std::optional<std::string>& type,
                                   int32_t isOwner, const std::optional<std::string>& imagefile) {
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO OrgGroupTab (UserId, UUID, Owner_User_ID, Org_UUID, Parent_UUID, Bizcard_UUID, Name, Type, "
        "IsOwner, Imagefile, Update_Time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t{userid()}, sqlText(uuid), sqlText(ownerUserId), sqlText(orgUUID), sqlText(parentUUID),
         sqlText(bizcardUUID), sqlText(name), sqlText(type), int64_t{isOwner}, sqlText(imagefile),
         int64_t{getCurrentTime()}}));
}

int32_t sqlBase::insertGroupMemberTab(const std::optional<std::string>& groupUUID,
                                      const std::optional<std::string>& lumUserID,
                                      const std::optional<std::string>& bizcardUUID,
                                      const std::optional<std::string>& displayName,
                                      const std::optional<std::string>& headImage, int32_t status) {
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO GroupMemberTab (UserId, Group_UUID, User_ID, Card_UUID, Display_Name, Head_Image, Status) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {int64_t{userid()}, sqlText(groupUUID), sqlText(lumUserID), sqlText(bizcardUUID), sqlText(displayName),
         sqlText(headImage), int64_t{status}}));
}

int32_t sqlBase::saveOrgGroup(lumOrgGroup& group) {
    if (group.ID != 0) {
        bool updated = execSql(
            "UPDATE OrgGroupTab SET Owner_User_ID = ?, Org_UUID = ?, Parent_UUID = ?, Bizcard_UUID = ?, Name = ?, "
            "Type = ?, IsOwner = ?, Imagefile = ?, Update_Time = ? WHERE ID = ?",
            {sqlText(group.lumUserID), sqlText(group.orgUUID), sqlText(group.parentUUID), sqlText(group.bizcardUUID),
             sqlText(group.name), sqlText(group.groupType), int64_t{group.isOwner}, sqlText(group.imagefile),
             int64_t{getCurrentTime()}, int64_t{group.ID}});
        saveGroupMember(group);
        return updated ? 1 : 0;
    }
    group.ID = insertOrgGroupTab(group.UUID, group.lumUserID, group.orgUUID, group.parentUUID, group.bizcardUUID,
                                 group.name, group.groupType, group.isOwner, group.imagefile);
    saveGroupMember(group);
    return group.ID;
}

bool sqlBase::saveGroupMember(const lumOrgGroup& group) {
    bool cleared = execSql("DELETE FROM GroupMemberTab WHERE UserId = ? AND Group_UUID = ?",
                           {int64_t{userid()}, sqlText(group.UUID)});
    for (const lumGroupMember& member : group.groupMembers)
        insertGroupMemberTab(group.UUID, member.lumUserId, member.bizcardUUID, member.displayName, member.headImage,
                             member.status);
    return cleared;
}

std::vector<lumOrgGroup> sqlBase::getAllGroups() {
    return searchOrgGroupTab(SqlQuery{"SELECT * FROM OrgGroupTab WHERE UserId = ? ORDER BY ID", {int64_t{userid()}}})
        .value_or(std::vector<lumOrgGroup>{});
}

std::optional<lumOrgGroup> sqlBase::getOrgGroupByUUID(const std::string& uuid) {
    auto groups =
        searchOrgGroupTab(SqlQuery{"SELECT * FROM OrgGroupTab WHERE UserId = ? AND UUID = ?", {int64_t{userid()}, uuid}});
    if (!groups || groups->empty()) return std::nullopt;
    return groups->front();
}

bool sqlBase::deleteOrgGroup(const std::string& uuid) {
    execSql("DELETE FROM OrgGroupTab WHERE UUID = ?", {uuid});
    return execSql("DELETE FROM GroupMemberTab WHERE Group_UUID = ?", {uuid});
}

bool sqlBase::deleteGroupMember(const std::string& groupUUID, const std::string& memberUserId) {
    return execSql("DELETE FROM GroupMemberTab WHERE Group_UUID = ? AND User_ID = ?", {groupUUID, memberUserId});
}

bool sqlBase::updateGroupMemberStatus(const std::string& groupUUID, const std::string& memberUserId, int32_t status) {
    return execSql("UPDATE GroupMemberTab SET Status = ? WHERE Group_UUID = ? AND User_ID = ?",
                   {int64_t{status}, groupUUID, memberUserId});
}

std::optional<std::vector<lumOrgGroup>> sqlBase::searchOrgGroupTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumOrgGroup> groups;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        groups.push_back(lumOrgGroup::initWithSqliteStatement(row));
        return true;
    });
    return groups;
}

std::optional<std::vector<lumGroupMember>> sqlBase::searchGroupMemberTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumGroupMember> members;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        members.push_back(lumGroupMember::initWithSqliteStatement(row));
        return true;
    });
    return members;
}

}  // namespace lumoro
