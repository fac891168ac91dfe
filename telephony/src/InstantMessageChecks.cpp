#include "InstantMessageChecks.h"

#include <algorithm>
#include <iterator>

#include "foundation/DataEncoding.h"
#include "foundation/JsonExtensions.h"
#include "platform/core/Log.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

namespace {

// The instant-message types of the format.
constexpr int32_t kKnownTypes[] = {0, 1, 2, 3, 9, 10, 11, 12, 14, 15, 17, 20, 22, 26, 27, 160, 202};

bool textOrNumber(const plat::Value& v) { return v.is_string() || v.is_number_integer() || v.is_null(); }

}  // namespace

std::optional<int32_t> messageTypeOf(const plat::Value& message) {
    if (!message.is_object() || !message.contains("msg_type")) return std::nullopt;
    const plat::Value& type = message.at("msg_type");
    if (type.is_number_integer()) {
        const int64_t value = type.get<int64_t>();
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(value);
    }
    if (!type.is_string()) return std::nullopt;
    const std::string text = type.get<std::string>();
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
    return static_cast<int32_t>(std::stoll(text));
}

std::optional<std::string> memberText(const plat::Value& message, const char* key) {
    if (!message.is_object() || !message.contains(key)) return std::nullopt;
    const plat::Value& v = message.at(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return std::nullopt;
}

std::optional<plat::Value> checkedMessageDocument(const std::string& body, const char* road) {
    if (body.size() > phoneCallCenter::kMaxMessageBodyBytes) {
        LUM_LOG_WARN("A %s message of %zu bytes is longer than %zu; dropped", road, body.size(),
                     phoneCallCenter::kMaxMessageBodyBytes);
        return std::nullopt;
    }
    const plat::Value document = plat::readJson(body).value_or(plat::Value::value_t::discarded);
    if (document.is_discarded() || !document.is_object() || !document.contains("message") ||
        !document.at("message").is_object()) {
        LUM_LOG_WARN("A %s message whose body is not instant-message JSON is dropped", road);
        return std::nullopt;
    }
    const plat::Value& message = document.at("message");
    for (const char* key : {"fromuserid", "touserid", "local_msg_id", "from_uuid", "to_uuid", "togroupuuid"}) {
        if (message.contains(key) && !textOrNumber(message.at(key))) {
            LUM_LOG_WARN("A %s message whose \"%s\" is neither text nor a number is dropped", road, key);
            return std::nullopt;
        }
    }
    if (message.contains("msg_content") && !message.at("msg_content").is_string()) {
        LUM_LOG_WARN("A %s message whose content is not text is dropped", road);
        return std::nullopt;
    }
    const std::optional<int32_t> type = messageTypeOf(message);
    if (!type) {
        LUM_LOG_WARN("A %s message without a readable message type is dropped", road);
        return std::nullopt;
    }
    if (std::find(std::begin(kKnownTypes), std::end(kKnownTypes), *type) == std::end(kKnownTypes)) {
        LUM_LOG_WARN("A %s message of the unknown type %d is dropped", road, *type);
        return std::nullopt;
    }
    return document;
}

std::string messageContent(const lumMessage& message) {
    const std::string raw = memberText(message.mFields, "msg_content").value_or("");
    if (raw.empty() || !isBase64Data(raw)) return raw;
    const std::optional<std::string> decoded = textFromBase64String(raw);
    return decoded && !decoded->empty() ? *decoded : raw;
}

std::optional<plat::Value> contentJson(const std::string& content) {
    std::optional<plat::Value> parsed = dictionaryWithJsonString(content);
    if (!parsed || !(parsed->is_object() || parsed->is_array())) return std::nullopt;
    return parsed;
}

}  // namespace lumoro
