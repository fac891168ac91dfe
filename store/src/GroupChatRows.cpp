// Group chats (`GroupChatTab`) and conference groups (`ConferenceInfoTab`):
// the same columns and operations on two tables. Access passwords live in
// the secret store; the `Password` column holds empty text.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

constexpr const char* kGroupChatTable = "GroupChatTab";
constexpr const char* kConferenceTable = "ConferenceInfoTab";

ConferenceRow groupFromRow(const SqlRow& row) {
    ConferenceRow record;
    record.confName = row.text(2);
    record.groupUuid = row.text(3);
    record.password = row.text(4);
    record.lumUserID = row.text(5);
    record.createTime = row.int32(6);
    return record;
}

}  // namespace

// The secret-store account of a group's password: the account id and the group UUID joined.
std::string sqlBase::groupSecretAccount(const std::string& groupUuid) const {
    return std::to_string(userid()) + groupUuid;
}

// `table` is always one of the two constants above, never outside text.
int32_t sqlBase::insertGroupRow(const char* table, const std::string& name, const std::string& groupUuid,
                                const std::string& password, int32_t createTime, const std::string& ownerUserId) {
    int32_t owner = userid();
    std::string account = groupSecretAccount(groupUuid);
    auto rowId = static_cast<int32_t>(connection_.insert(
        std::string("INSERT INTO ") + table +
            " (UserId, Conf_Name, Group_UUID, Password, Lum_Userid, Create_Time) VALUES (?, ?, ?, ?, ?, ?)",
        {int64_t{owner}, name, groupUuid, std::string(), ownerUserId, int64_t{createTime}}));
    if (password.empty()) {
        secrets_->remove(secret_kind::kGroupPassword, account);
    } else {
        secrets_->store(secret_kind::kGroupPassword, account, password);
    }
    return rowId;
}

std::optional<std::vector<ConferenceRow>> sqlBase::readGroups(const char* table) {
    int32_t owner = userid();
    std::vector<ConferenceRow> groups;
    bool ran = connection_.query(
        std::string("SELECT ID, UserId, Conf_Name, Group_UUID, Password, Lum_Userid, Create_Time FROM ") + table +
            " WHERE UserId = ? ORDER BY Create_Time DESC, ID DESC",
        {int64_t{owner}},
        [&](const SqlRow& row) {
            groups.push_back(groupFromRow(row));
            return true;
        },
        true);
    if (!ran) return std::nullopt;
    for (auto& group : groups) {
        group.password = secrets_->find(secret_kind::kGroupPassword, groupSecretAccount(group.groupUuid)).value_or("");
    }
    return groups;
}

bool sqlBase::deleteGroupRows(const char* table, const std::string& groupUuid) {
    int32_t owner = userid();
    bool deleted = connection_.execSql(std::string("DELETE FROM ") + table + " WHERE UserId = ? AND Group_UUID = ?",
                                       {int64_t{owner}, groupUuid});
    secrets_->remove(secret_kind::kGroupPassword, groupSecretAccount(groupUuid));
    return deleted;
}

int32_t sqlBase::saveGroupRow(const char* table, const ConferenceRow& conference) {
    auto existing = readGroups(table).value_or(std::vector<ConferenceRow>{});
    for (const auto& group : existing) {
        if (group.groupUuid == conference.groupUuid) deleteGroupRows(table, group.groupUuid);
    }
    return insertGroupRow(table, conference.confName, conference.groupUuid, conference.password, getCurrentTime(),
                          conference.lumUserID);
}

int32_t sqlBase::insertGroupChatTable(const std::string& name, const std::string& groupUuid,
                                      const std::string& password, int32_t createTime,
                                      const std::string& ownerUserId) {
    return insertGroupRow(kGroupChatTable, name, groupUuid, password, createTime, ownerUserId);
}
int32_t sqlBase::saveGroupChatInfo(const ConferenceRow& conference) { return saveGroupRow(kGroupChatTable, conference); }
std::optional<std::vector<ConferenceRow>> sqlBase::getGroupChatInfos() { return readGroups(kGroupChatTable); }
bool sqlBase::deleteGroupChat(const std::string& groupUuid) { return deleteGroupRows(kGroupChatTable, groupUuid); }

int32_t sqlBase::insertConferenceInfoTable(const std::string& name, const std::string& groupUuid,
                                           const std::string& password, int32_t createTime,
                                           const std::string& ownerUserId) {
    return insertGroupRow(kConferenceTable, name, groupUuid, password, createTime, ownerUserId);
}
int32_t sqlBase::saveConferenceInfo(const ConferenceRow& conference) {
    return saveGroupRow(kConferenceTable, conference);
}
std::optional<std::vector<ConferenceRow>> sqlBase::getConferenceInfos() { return readGroups(kConferenceTable); }
bool sqlBase::deleteConferenceInfo(const std::string& groupUuid) {
    return deleteGroupRows(kConferenceTable, groupUuid);
}

}  // namespace lumoro
