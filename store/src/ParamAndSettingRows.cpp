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
    if (auto kept = keptSettings_.find(userid_); kept != keptSettings_.end())
        for (const auto& [name, setting] : kept->second) cache[name] = setting.value;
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
    int32_t owner = 0;
    {
        std::lock_guard guard(sessionMutex_);
        plat::Value& cache = settingsCacheLocked();
        auto current = cache.find(name);
        if (current != cache.end() && current->is_string() && current->get<std::string>() == value) return true;
        // Read at once from here on, whether written now or kept.
        cache[name] = value;
        owner = userid_;
    }
    // Behind the writes kept before it, so a later value is never overwritten by an older one.
    const bool behindKept = keepsRefused_ && keepsMessagesOf(owner);
    if (!behindKept) {
        const std::optional<int64_t> rowId = writeSettingRow(owner, name, value);
        if (rowId) {
            if (*rowId > 0) {
                std::lock_guard guard(sessionMutex_);
                userSettings_[owner][name + "_id"] = *rowId;
            }
            return true;
        }
        if (!keepsRefused_) return false;
    }
    keepSetting(owner, name, value);
    return true;
}

}  // namespace lumoro
