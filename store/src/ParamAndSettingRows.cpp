// Named parameters (`UserInfoParamTab`) and settings (`SettingTab`) of the
// current account. The settings cache is kept per account id, so a second
// account signed in in the same process never sees the first one's values.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

int32_t sqlBase::insertUserInfoParamTab(const std::string& type, const std::string& name, const std::string& value) {
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO UserInfoParamTab (UserId, Param_Type, Param_Name, Param_Value) VALUES (?, ?, ?, ?)",
        {int64_t{userid()}, type, name, value}));
}

std::optional<std::vector<lumUserInfoParam>> sqlBase::searchUserInfoParamTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumUserInfoParam> params;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        params.push_back({row.int32(0), row.int32(1), row.text(2), row.text(3), row.text(4)});
        return true;
    });
    return params;
}

plat::Value& sqlBase::settingsCacheLocked() {
    auto found = userSettings_.find(userid_);
    if (found != userSettings_.end()) return found->second;
    plat::Value cache = plat::Value::object();
    connection_.query("SELECT ID, Setting_Name, Setting_Value FROM SettingTab WHERE UserId = ?", {int64_t{userid_}},
                      [&](const SqlRow& row) {
                          std::string name = row.text(1);
                          cache[name] = row.text(2);
                          cache[name + "_id"] = row.integer(0);
                          return true;
                      });
    return userSettings_[userid_] = std::move(cache);
}

std::optional<std::string> sqlBase::getSetting(const std::string& name) {
    std::lock_guard guard(sessionMutex_);
    const plat::Value& cache = settingsCacheLocked();
    auto value = cache.find(name);
    if (value == cache.end() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

bool sqlBase::saveSetting(const std::string& name, const std::string& value) {
    std::lock_guard guard(sessionMutex_);
    plat::Value& cache = settingsCacheLocked();
    auto current = cache.find(name);
    bool known = current != cache.end() && current->is_string();
    if (known && current->get<std::string>() == value) return true;

    int64_t rowId = 0;
    if (known) {
        auto changed = connection_.execSqlChanges(
            "UPDATE SettingTab SET Setting_Value = ? WHERE UserId = ? AND Setting_Name = ?",
            {value, int64_t{userid_}, name});
        if (!changed) return false;
        rowId = cache.value(name + "_id", int64_t{0});
        // The row went away underneath the cache: store it again.
        if (*changed == 0) known = false;
    }
    if (!known) {
        rowId = connection_.insert("INSERT INTO SettingTab (UserId, Setting_Name, Setting_Value) VALUES (?, ?, ?)",
                                   {int64_t{userid_}, name, value});
        if (rowId == 0) return false;
    }
    cache[name] = value;
    cache[name + "_id"] = rowId;
    return true;
}

}  // namespace lumoro
