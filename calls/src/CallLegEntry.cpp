#include "calls/CallLegEntry.h"

#include <charconv>

namespace lumoro {

namespace {

std::optional<std::string> textOf(const plat::Value& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    return std::nullopt;
}

std::string switchOf(const plat::Value& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return "0";
    return textOf(*found).value_or("0");
}

}  // namespace

CallLegEntry CallLegEntry::forCall(int32_t callId, const std::string& number) {
    CallLegEntry entry;
    entry.callid = std::to_string(callId);
    entry.callphone = number;
    return entry;
}

int32_t CallLegEntry::callId() const {
    int32_t id = -1;
    const char* end = callid.data() + callid.size();
    auto [at, error] = std::from_chars(callid.data(), end, id);
    return error == std::errc() && at == end && !callid.empty() ? id : -1;
}

plat::Value CallLegEntry::toValue() const {
    return {{kCallId, callid}, {kCallPhone, callphone}, {kIsShareView, isShareView}, {kIsMute, isMute}};
}

UserInfoPtr CallLegEntry::toUserInfo() const { return UserInfo::fromValue(toValue()); }

std::optional<CallLegEntry> CallLegEntry::fromValue(const plat::Value& value) {
    if (!value.is_object()) return std::nullopt;
    auto id = value.find(kCallId);
    auto phone = value.find(kCallPhone);
    if (id == value.end() || phone == value.end()) return std::nullopt;
    std::optional<std::string> idText = textOf(*id), phoneText = textOf(*phone);
    if (!idText || !phoneText) return std::nullopt;
    CallLegEntry entry;
    entry.callid = *idText;
    entry.callphone = *phoneText;
    entry.isShareView = switchOf(value, kIsShareView);
    entry.isMute = switchOf(value, kIsMute);
    return entry;
}

std::optional<CallLegEntry> CallLegEntry::fromUserInfo(const UserInfoPtr& info) {
    if (!info) return std::nullopt;
    plat::Value object = plat::Value::object();
    for (const auto& [key, entry] : info->entries())
        if (const auto* value = std::any_cast<plat::Value>(&entry)) object[key] = *value;
    return fromValue(object);
}

}  // namespace lumoro
