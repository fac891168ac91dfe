// SIP-account rows (`SipInfoTab`); the SIP password lives in the secret store.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// The 13 placeholders are filled by position from sipColumns(), so a column added here needs its
// value at the same place there and in the update below.
constexpr const char* kInsertSipInfo =
    "INSERT INTO SipInfoTab (UserId, User_Name, Sip_Password, Sip_Phone, Sip_Realm, Sip_Authid, Sip_User_Name, "
    "Sip_Proxies_Host1, Sip_Proxies_Transport1, Sip_Proxies_Port1, Sip_Proxies_Host2, Sip_Proxies_Transport2, "
    "Sip_Proxies_Port2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Takes the same 13 values in the same order, then the row's ID as the 14th, which updateSipRow()
// appends.
constexpr const char* kUpdateSipInfo =
    "UPDATE SipInfoTab SET UserId = ?, User_Name = ?, Sip_Password = ?, Sip_Phone = ?, Sip_Realm = ?, "
    "Sip_Authid = ?, Sip_User_Name = ?, Sip_Proxies_Host1 = ?, Sip_Proxies_Transport1 = ?, Sip_Proxies_Port1 = ?, "
    "Sip_Proxies_Host2 = ?, Sip_Proxies_Transport2 = ?, Sip_Proxies_Port2 = ? WHERE ID = ?";

// `UserId` then the 12 texts from `User_Name` to `Sip_Proxies_Port2`; the
// password column always holds empty text.
SqlBinds sipColumns(int32_t owner, const lumSipInfo& info) {
    return {int64_t{owner},
            sqlText(info.name),
            std::string(),
            sqlText(info.sipPhone),
            sqlText(info.sipRealm),
            sqlText(info.sipAuthid),
            sqlText(info.sipUsername),
            sqlText(info.sipProxiessHost1),
            sqlText(info.sipProxiesTransport1),
            sqlText(info.sipProxiesPort1),
            sqlText(info.sipProxiessHost2),
            sqlText(info.sipProxiesTransport2),
            sqlText(info.sipProxiesPort2)};
}

// Reads by position, with the ID at 0 and the owner at 1, so a query must return all columns in
// this order, as "SELECT *" does on a table laid out that way. The password from column 3 is only
// a placeholder until readSipInfos() replaces it.
lumSipInfo sipInfoFromRow(const SqlRow& row) {
    lumSipInfo info;
    info.ID = row.int32(0);
    info.userId = row.int32(1);
    info.name = row.optionalText(2);
    info.sipPassword = row.optionalText(3);
    info.sipPhone = row.optionalText(4);
    info.sipRealm = row.optionalText(5);
    info.sipAuthid = row.optionalText(6);
    info.sipUsername = row.optionalText(7);
    info.sipProxiessHost1 = row.optionalText(8);
    info.sipProxiesTransport1 = row.optionalText(9);
    info.sipProxiesPort1 = row.optionalText(10);
    info.sipProxiessHost2 = row.optionalText(11);
    info.sipProxiesTransport2 = row.optionalText(12);
    info.sipProxiesPort2 = row.optionalText(13);
    return info;
}

// No value when the key is missing or `dictionary` is no object, so a malformed proxy entry yields
// empty fields instead of an exception.
std::optional<std::string> textAt(const plat::Value& dictionary, const char* key) {
    if (!dictionary.is_object() || !dictionary.contains(key)) return std::nullopt;
    return textFromValue(dictionary.at(key));
}

}  // namespace

std::vector<lumSipInfo> sqlBase::readSipInfos(const std::string& sql, const SqlBinds& binds) {
    std::vector<lumSipInfo> infos;
    connection_.query(sql, binds, [&](const SqlRow& row) {
        infos.push_back(sipInfoFromRow(row));
        return true;
    });
    // The passwords are fetched once the query is done, so the secret store is not called while
    // rows are being read. The account name is the row's ID as text: row 7 looks under "7". A
    // password that isn't found becomes empty text, not a missing value.
    for (auto& info : infos) {
        info.sipPassword = secrets_->find(secret_kind::kSipPassword, std::to_string(info.ID)).value_or("");
    }
    return infos;
}

// The owner is the current user, whatever `info.userId` says. The password can only be stored
// after the insert, because the new row ID is its key; without a valid ID it is not stored.
int32_t sqlBase::insertSipInfoTab(const lumSipInfo& info) {
    auto rowId = static_cast<int32_t>(connection_.insert(kInsertSipInfo, sipColumns(userid(), info)));
    if (rowId > 0) storeOrRemove(secret_kind::kSipPassword, rowId, info.sipPassword.value_or(""));
    return rowId;
}

// No value means there was no statement; a search that finds nothing returns an empty list. The
// statement must select the columns sipInfoFromRow() expects.
std::optional<std::vector<lumSipInfo>> sqlBase::searchSipInfoTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    return readSipInfos(statement->sql, statement->binds);
}

int32_t sqlBase::getSipInfoCount() {
    return static_cast<int32_t>(
        connection_.queryInteger("SELECT COUNT(*) FROM SipInfoTab WHERE UserId = ?", {int64_t{userid()}}));
}

std::optional<lumSipInfo> sqlBase::getSipInfo() {
    int32_t owner = userid();
    if (owner <= 0) {
        LUM_LOG_ERROR("getSipInfo error: user_id <= 0");
        return std::nullopt;
    }
    // If the user has several rows, the one with the lowest ID counts as the account.
    auto infos = readSipInfos("SELECT * FROM SipInfoTab WHERE UserId = ? ORDER BY ID LIMIT 1", {int64_t{owner}});
    if (infos.empty()) return std::nullopt;
    return infos.front();
}

// Unlike the insert, this writes the owner held in `info`, so a record read from the table keeps
// its owner.
bool sqlBase::updateSipRow(const lumSipInfo& info) {
    SqlBinds binds = sipColumns(info.userId, info);
    binds.emplace_back(int64_t{info.ID});
    return execSql(kUpdateSipInfo, binds);
}

// An ID of 0 or less marks a new record. The new ID is written back into `info`, so saving the
// same object again updates that row instead of adding another.
int32_t sqlBase::saveSipInfo(lumSipInfo& info) {
    if (info.ID <= 0) {
        // The inserter stores the password with the new row.
        info.ID = insertSipInfoTab(info);
        return info.ID;
    }
    updateSipRow(info);
    storeOrRemove(secret_kind::kSipPassword, info.ID, info.sipPassword.value_or(""));
    return info.ID;
}

int32_t sqlBase::saveSipInfoFromDictionary(const plat::Value& reply, const std::string& name) {
    lumSipInfo info;
    // Starting from the stored account carries over its ID, so saveSipInfo() updates that row. It
    // also keeps the account's `name`; the argument then only changes the SIP user name.
    if (auto existing = getSipInfo()) {
        info = *existing;
    } else {
        info.userId = userid();
        info.name = name;
    }
    // These four are replaced even when the reply lacks them, so a reply without "sip_passwd" ends
    // in an empty password.
    info.sipPassword = textAt(reply, "sip_passwd");
    info.sipPhone = textAt(reply, "phone");
    info.sipRealm = textAt(reply, "sip_realm");
    info.sipAuthid = textAt(reply, "sip_authid");
    if (reply.is_object() && reply.contains("sip_proxies") && reply.at("sip_proxies").is_array()) {
        const auto& proxies = reply.at("sip_proxies");
        // Proxies, by contrast, are replaced only for entries the reply has: with one entry, the
        // second host, transport and port keep their stored values. Entries after the second are
        // ignored.
        if (proxies.size() > 0) {
            info.sipProxiessHost1 = textAt(proxies[0], "host");
            info.sipProxiesTransport1 = textAt(proxies[0], "transport");
            info.sipProxiesPort1 = textAt(proxies[0], "port");
        }
        if (proxies.size() > 1) {
            info.sipProxiessHost2 = textAt(proxies[1], "host");
            info.sipProxiesTransport2 = textAt(proxies[1], "transport");
            info.sipProxiesPort2 = textAt(proxies[1], "port");
        }
    }
    info.sipUsername = name;
    return saveSipInfo(info);
}

bool sqlBase::deleteSipInfo(int32_t rowId) {
    bool deleted = execSql("DELETE FROM SipInfoTab WHERE ID = ?", {int64_t{rowId}});
    // The password goes only after its row is deleted; if the delete fails, the remaining row
    // still has its password.
    if (deleted) storeOrRemove(secret_kind::kSipPassword, rowId, "");
    return deleted;
}

}  // namespace lumoro
