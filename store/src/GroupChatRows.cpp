// Group chats (`GroupChatTab`) and conference groups (`ConferenceInfoTab`):
// the same columns and operations on two tables. Access passwords live in
// the secret store; the `Password` column holds empty text.

#include <algorithm>
#include <set>

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// Table names cannot be bound as SQL parameters, so the methods below splice one of these two
// constants into their statements and bind everything else. The public methods at the end of the
// code do nothing but choose the constant, so a change to a shared helper reaches both group chats
// and conferences.
constexpr const char* kGroupChatTable = "GroupChatTab";
constexpr const char* kConferenceTable = "ConferenceInfoTab";

// Reads by position, so each SELECT that feeds it must keep the order ID, UserId, Conf_Name,
// Group_UUID, Password, Lum_Userid, Create_Time. Columns 0 and 1 are skipped. The password taken
// from column 4 is only a placeholder: each reader overwrites it from the secret store before
// returning.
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
    // The row gets an empty string for Password. The real one goes to the secret store under the
    // account built above, so both must use the same group UUID.
    auto rowId = static_cast<int32_t>(connection_.insert(
        std::string("INSERT INTO ") + table +
            " (UserId, Conf_Name, Group_UUID, Password, Lum_Userid, Create_Time) VALUES (?, ?, ?, ?, ?, ?)",
        {int64_t{owner}, name, groupUuid, std::string(), ownerUserId, int64_t{createTime}}));
    // An empty password removes the entry rather than storing an empty one. Readers turn a missing
    // entry into "", so the two sides agree.
    if (password.empty()) {
        secrets_->remove(secret_kind::kGroupPassword, account);
    } else {
        secrets_->store(secret_kind::kGroupPassword, account, password);
    }
    return rowId;
}

// Returns nullopt when the query fails and an empty vector when the account has no groups, so
// callers can tell the two apart. Secrets are looked up after the query has finished, not inside
// the row callback.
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
    // One read of the secrets for all the groups, not one each.
    SecretStore::Batch batch(*secrets_);
    for (auto& group : groups) {
        group.password = secrets_->find(secret_kind::kGroupPassword, groupSecretAccount(group.groupUuid)).value_or("");
    }
    return groups;
}

// Newest row of one group, with ID breaking ties between equal creation times. The result of the
// query is not looked at, so nullopt covers both an unknown group and a failed read.
std::optional<ConferenceRow> sqlBase::readGroup(const char* table, const std::string& groupUuid) {
    std::optional<ConferenceRow> group;
    connection_.query(
        std::string("SELECT ID, UserId, Conf_Name, Group_UUID, Password, Lum_Userid, Create_Time FROM ") + table +
            " WHERE UserId = ? AND Group_UUID = ? ORDER BY Create_Time DESC, ID DESC LIMIT 1",
        {int64_t{userid()}, groupUuid}, [&](const SqlRow& row) {
            group = groupFromRow(row);
            return false;
        });
    if (group)
        group->password = secrets_->find(secret_kind::kGroupPassword, groupSecretAccount(groupUuid)).value_or("");
    return group;
}

// Runs one IN query in slices of up to 200 keys. `head` must end inside the open parenthesis, with
// the account as its one earlier placeholder, and `tail` must close it. With 450 keys the slices
// are 0-199, 200-399 and 400-449. An empty key list runs no statement at all, so "IN ()" is never
// sent.
void sqlBase::queryByKeys(const std::string& head, const std::vector<std::string>& keys, const std::string& tail,
                          const std::function<bool(const SqlRow&)>& onRow) {
    constexpr size_t kKeysAStatement = 200;
    for (size_t first = 0; first < keys.size(); first += kKeysAStatement) {
        const size_t end = std::min(keys.size(), first + kKeysAStatement);
        std::string statement = head;
        SqlBinds binds{int64_t{userid()}};
        for (size_t i = first; i < end; ++i) {
            statement += i == first ? "?" : ", ?";
            binds.emplace_back(keys[i]);
        }
        // Each slice is a statement of its own, so an ORDER BY in `tail` sorts within a slice and
        // not across the whole key list.
        connection_.query(statement + tail, binds, onRow);
    }
}

std::vector<ConferenceRow> sqlBase::getGroupChatInfos(const std::vector<std::string>& groupUuids) {
    std::vector<ConferenceRow> groups;
    std::set<std::string> seen;
    queryByKeys(std::string("SELECT ID, UserId, Conf_Name, Group_UUID, Password, Lum_Userid, Create_Time FROM ") +
                    kGroupChatTable + " WHERE UserId = ? AND Group_UUID IN (",
                groupUuids, ") ORDER BY Create_Time DESC, ID DESC", [&](const SqlRow& row) {
                    ConferenceRow group = groupFromRow(row);
                    // Rows of one group arrive newest first, so the first one seen is kept and
                    // older duplicates are dropped. The set holds its own copy of the UUID, which
                    // leaves `group` free to be moved.
                    if (seen.insert(group.groupUuid).second) groups.push_back(std::move(group));
                    return true;
                });
    SecretStore::Batch batch(*secrets_);
    for (auto& group : groups)
        group.password = secrets_->find(secret_kind::kGroupPassword, groupSecretAccount(group.groupUuid)).value_or("");
    return groups;
}

// The secret goes along with the rows. The returned value speaks for the table statement alone.
bool sqlBase::deleteGroupRows(const char* table, const std::string& groupUuid) {
    int32_t owner = userid();
    bool deleted = connection_.execSql(std::string("DELETE FROM ") + table + " WHERE UserId = ? AND Group_UUID = ?",
                                       {int64_t{owner}, groupUuid});
    secrets_->remove(secret_kind::kGroupPassword, groupSecretAccount(groupUuid));
    return deleted;
}

// Replaces the group's rows with one new row stamped with the current time;
// `conference.createTime` is not used. Saving an unchanged record therefore moves the group to the
// top of the newest-first lists and gives it a new ID. The record must carry its password, because
// the delete drops the stored one and the insert writes back only what the record holds.
int32_t sqlBase::saveGroupRow(const char* table, const ConferenceRow& conference) {
    // The password removed and stored again in one batch: the secrets are
    // written only when it changed.
    SecretStore::Batch batch(*secrets_);
    deleteGroupRows(table, conference.groupUuid);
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
std::optional<ConferenceRow> sqlBase::getGroupChatInfo(const std::string& groupUuid) {
    return readGroup(kGroupChatTable, groupUuid);
}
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
std::optional<ConferenceRow> sqlBase::getConferenceInfo(const std::string& groupUuid) {
    return readGroup(kConferenceTable, groupUuid);
}
bool sqlBase::deleteConferenceInfo(const std::string& groupUuid) {
    return deleteGroupRows(kConferenceTable, groupUuid);
}

}  // namespace lumoro
