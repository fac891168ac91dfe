// Account rows (`UserInfoTab`) and the secrets that belong to them.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

constexpr const char* kInsertUserInfo =
    "INSERT INTO UserInfoTab (User_Name, User_Password, Third_Party_ID, Email, Phone, Firstname, Lastname, "
    "Login_Type, User_Agent_Status, User_Login_Time, Refresh_Token, Access_Token, Default_Bizcard, "
    "User_Current_Call_ID, Last_Call_Success_Number, Facebook_ID, LinkedIn_ID, Twitter_ID, Google_Plus_ID, QQ_ID, "
    "WeChat_ID, TWeibo_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr const char* kUpdateUserInfo =
    "UPDATE UserInfoTab SET User_Name = ?, User_Password = ?, Third_Party_ID = ?, Email = ?, Phone = ?, "
    "Firstname = ?, Lastname = ?, Login_Type = ?, User_Agent_Status = ?, User_Login_Time = ?, Refresh_Token = ?, "
    "Access_Token = ?, Default_Bizcard = ?, User_Current_Call_ID = ?, Last_Call_Success_Number = ?, "
    "Facebook_ID = ?, LinkedIn_ID = ?, Twitter_ID = ?, Google_Plus_ID = ?, QQ_ID = ?, WeChat_ID = ?, "
    "TWeibo_ID = ? WHERE ID = ?";

// The 22 stored columns from `User_Name` to `TWeibo_ID`; the password and
// token columns always hold empty text.
SqlBinds storedColumns(const lumUserInfo& info) {
    return {info.userName,
            std::string(),
            info.thirdPartyID,
            info.email,
            info.phoneNumber,
            info.firstname,
            info.lastname,
            int64_t{info.loginType},
            int64_t{info.userAgentStatus},
            int64_t{info.userLoginTime},
            std::string(),
            std::string(),
            int64_t{info.defaultBizcardID},
            info.userCurrentCallID,
            info.lastCallSuccessNumber,
            info.facebookID,
            info.linkedInID,
            info.twitterID,
            info.googlePlusID,
            info.QQID,
            info.weChatID,
            info.tWeiboID};
}

lumUserInfo userInfoFromRow(const SqlRow& row) {
    auto text = [&](int column) { return withoutAbsentMarker(row.text(column)); };
    lumUserInfo info;
    info.ID = row.int32(0);
    info.userName = text(1);
    info.userPassword = text(2);
    info.thirdPartyID = text(3);
    info.email = text(4);
    info.phoneNumber = text(5);
    info.firstname = text(6);
    info.lastname = text(7);
    info.loginType = row.int32(8);
    info.userAgentStatus = row.int32(9);
    info.userLoginTime = row.int32(10);
    info.refreshToken = text(11);
    info.accessToken = text(12);
    info.defaultBizcardID = row.int32(13);
    info.userCurrentCallID = text(14);
    info.lastCallSuccessNumber = text(15);
    info.facebookID = text(16);
    info.linkedInID = text(17);
    info.twitterID = text(18);
    info.googlePlusID = text(19);
    info.QQID = text(20);
    info.weChatID = text(21);
    info.tWeiboID = text(22);
    info.defaultBanner = lumUserInfo::kDefaultBanner;
    return info;
}

std::string thirdPartyAccount(const std::string& type, const std::string& thirdPartyId) {
    return type + ":" + thirdPartyId;
}

}  // namespace

void sqlBase::fillSecrets(lumUserInfo& info) {
    std::string account = std::to_string(info.ID);
    info.userPassword = secrets_->find(secret_kind::kAccountPassword, account).value_or("");
    info.accessToken = secrets_->find(secret_kind::kAccessToken, account).value_or("");
    info.refreshToken = secrets_->find(secret_kind::kRefreshToken, account).value_or("");
}

void sqlBase::storeOrRemove(const char* kind, int32_t rowId, const std::string& secret) {
    std::string account = std::to_string(rowId);
    bool ok = secret.empty() ? secrets_->remove(kind, account) : secrets_->store(kind, account, secret);
    if (!ok) LUM_LOG_ERROR("could not keep the %s of row %d", kind, rowId);
}

void sqlBase::storeSecrets(const lumUserInfo& info) {
    storeOrRemove(secret_kind::kAccountPassword, info.ID, info.userPassword);
    storeOrRemove(secret_kind::kAccessToken, info.ID, info.accessToken);
    storeOrRemove(secret_kind::kRefreshToken, info.ID, info.refreshToken);
}

void sqlBase::removeAccountSecrets(int32_t rowId) {
    for (const char* kind : {secret_kind::kAccountPassword, secret_kind::kAccessToken, secret_kind::kRefreshToken}) {
        storeOrRemove(kind, rowId, "");
    }
}

std::vector<lumUserInfo> sqlBase::readUserInfos(const std::string& sql, const SqlBinds& binds) {
    std::vector<lumUserInfo> infos;
    connection_.query(sql, binds, [&](const SqlRow& row) {
        infos.push_back(userInfoFromRow(row));
        return true;
    });
    for (auto& info : infos) fillSecrets(info);
    return infos;
}

std::optional<lumUserInfo> sqlBase::firstUserInfo(const std::string& sql, const SqlBinds& binds) {
    auto infos = readUserInfos(sql + " LIMIT 1", binds);
    if (infos.empty()) return std::nullopt;
    return infos.front();
}

int32_t sqlBase::insertUserInfoTab(const lumUserInfo& info) {
    auto rowId = static_cast<int32_t>(connection_.insert(kInsertUserInfo, storedColumns(info)));
    if (rowId > 0) {
        lumUserInfo stored = info;
        stored.ID = rowId;
        storeSecrets(stored);
    }
    return rowId;
}

std::optional<std::vector<lumUserInfo>> sqlBase::searchUserInfoTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    return readUserInfos(statement->sql, statement->binds);
}

int32_t sqlBase::getUserInfoCount() {
    return static_cast<int32_t>(connection_.queryInteger("SELECT COUNT(*) FROM UserInfoTab"));
}

std::optional<lumUserInfo> sqlBase::getUserInfoByPhone(const std::string& phone) {
    return firstUserInfo("SELECT * FROM UserInfoTab WHERE Phone = ? ORDER BY ID", {phone});
}

std::optional<lumUserInfo> sqlBase::getUserInfoByName(const std::string& name) {
    return firstUserInfo("SELECT * FROM UserInfoTab WHERE User_Name = ? ORDER BY ID", {name});
}

std::optional<lumUserInfo> sqlBase::getUserInfoByEmail(const std::string& email) {
    return firstUserInfo("SELECT * FROM UserInfoTab WHERE Email = ? ORDER BY ID", {email});
}

std::optional<lumUserInfo> sqlBase::getUserInfoByThirdPartyID(const std::string& thirdPartyId) {
    return firstUserInfo("SELECT * FROM UserInfoTab WHERE Third_Party_ID = ? ORDER BY ID", {thirdPartyId});
}

std::optional<lumUserInfo> sqlBase::getUserInfo(int32_t rowId) {
    return firstUserInfo("SELECT * FROM UserInfoTab WHERE ID = ?", {int64_t{rowId}});
}

std::optional<lumUserInfo> sqlBase::getLastLoginUserInfo() {
    // Of rows with the same login time, the one stored last.
    return firstUserInfo("SELECT * FROM UserInfoTab ORDER BY User_Login_Time DESC, ID DESC", {});
}

std::optional<std::string> sqlBase::getLastCallNumber() {
    std::optional<std::string> number;
    connection_.query("SELECT Last_Call_Success_Number FROM UserInfoTab WHERE ID = ?", {int64_t{userid()}},
                      [&](const SqlRow& row) {
                          number = row.optionalText(0);
                          return false;
                      });
    return number;
}

bool sqlBase::saveLastCallNumber(const std::string& number) {
    return execSql("UPDATE UserInfoTab SET Last_Call_Success_Number = ? WHERE ID = ?", {number, int64_t{userid()}});
}

int32_t sqlBase::saveUserInfo(lumUserInfo& info) {
    setMUserInfo(info);
    if (info.ID <= 0) {
        info.ID = insertUserInfoTab(info);
    } else {
        SqlBinds binds = storedColumns(info);
        binds.emplace_back(int64_t{info.ID});
        execSql(kUpdateUserInfo, binds);
        storeSecrets(info);
    }
    setMUserInfo(info);
    return info.ID;
}

bool sqlBase::deleteUserInfo(int32_t rowId) {
    bool deleted = execSql("DELETE FROM UserInfoTab WHERE ID = ?", {int64_t{rowId}});
    if (deleted) removeAccountSecrets(rowId);
    return deleted;
}

bool sqlBase::removeUserPassword() {
    std::vector<int32_t> rowIds;
    bool read = connection_.query("SELECT ID FROM UserInfoTab", {}, [&](const SqlRow& row) {
        rowIds.push_back(row.int32(0));
        return true;
    });
    bool removed = read;
    for (int32_t rowId : rowIds) {
        removed = secrets_->remove(secret_kind::kAccountPassword, std::to_string(rowId)) && removed;
    }
    return removed;
}

void sqlBase::saveThirdPartyPassword(const std::string& type, const std::string& password,
                                     const std::string& thirdPartyId) {
    std::string account = thirdPartyAccount(type, thirdPartyId);
    secrets_->remove(secret_kind::kThirdPartyPassword, account);
    if (!secrets_->store(secret_kind::kThirdPartyPassword, account, password)) {
        LUM_LOG_ERROR("could not keep the outside-account password of type %s", type.c_str());
    }
}

std::optional<std::string> sqlBase::getThirdPartyPassword(const std::string& type, const std::string& thirdPartyId) {
    return secrets_->find(secret_kind::kThirdPartyPassword, thirdPartyAccount(type, thirdPartyId));
}

void sqlBase::deleteThirdPartyPassword(const std::string& type, const std::string& thirdPartyId) {
    secrets_->remove(secret_kind::kThirdPartyPassword, thirdPartyAccount(type, thirdPartyId));
}

}  // namespace lumoro
