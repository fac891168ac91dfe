#include "store/lumMessage.h"

#include "store/SqlValue.h"

namespace lumoro {
namespace {

std::optional<std::string> textMember(const plat::Value& fields, const char* key) {
    if (!fields.is_object() || !fields.contains(key)) return std::nullopt;
    return textFromValue(fields.at(key));
}

int64_t integerMember(const plat::Value& fields, const char* key, int64_t fallback) {
    if (!fields.is_object() || !fields.contains(key)) return fallback;
    const auto& value = fields.at(key);
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number()) return static_cast<int64_t>(value.get<double>());
    if (value.is_string()) {
        try {
            return std::stoll(value.get<std::string>());
        } catch (...) {
            return fallback;
        }
    }
    return fallback;
}

}  // namespace

lumMessage lumMessage::initWithContentString(const std::string& text) {
    lumMessage message;
    plat::Value decoded = plat::Value::parse(text, nullptr, false);
    if (!decoded.is_object() || !decoded.contains("message") || !decoded.at("message").is_object()) return message;
    message.mFields = decoded.at("message");
    message.mType = static_cast<int32_t>(integerMember(message.mFields, "msg_type", 0));
    message.mFromUUID = textMember(message.mFields, "from_uuid");
    message.mToUUID = textMember(message.mFields, "to_uuid");
    message.mFilename = textMember(message.mFields, "file_name");
    message.mCreateTime = integerMember(message.mFields, "create_time", 0);
    message.mIsGroupChat = static_cast<int32_t>(integerMember(message.mFields, "is_group_chat", -1));
    message.mFromUserId = textMember(message.mFields, "fromuserid");
    return message;
}

std::optional<std::string> lumMessage::field(const char* key) const { return textMember(mFields, key); }

}  // namespace lumoro
