/*
 * Turns a service's JSON reply, or the transport error that came in its place, into a verdict:
 * success, or failure with a text to show. judge tests the transport error first, then whether the
 * reply is an object at all, then the failure marks inside it, and only a marked reply is searched
 * for a reason.
 */
#include "account/signup/SignUpReply.h"

#include "account/common/LocalizedText.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

constexpr size_t kMaxReasonLength = 120;

// Null, false, "" and empty containers count as no error. A number always counts as one, even
// "error": 0.
bool isSet(const plat::Value& value) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) return !value.get<std::string>().empty();
    if (value.is_array() || value.is_object()) return !value.empty();
    return true;
}

std::string reasonFrom(const plat::Value& reply) {
    // The first non-empty string wins. An array under "errors" marks a failure but gives no text
    // here, so the general service message is shown.
    for (const char* key : {"error", "message", "errors"}) {
        std::string text = SignUpReply::text(reply, key);
        if (text.empty()) continue;
        text = singleLine(trim(text));
        if (text.size() > kMaxReasonLength) text = text.substr(0, kMaxReasonLength) + "…";
        return text;
    }
    return localizedText("Login.ServiceError");
}

bool statusSaysFailure(const plat::Value& reply) {
    std::string status = SignUpReply::text(reply, "status");
    return status == "error" || status == "fail" || status == "failed";
}

}  // namespace

std::string SignUpReply::text(const plat::Value& reply, const std::string& key) {
    if (!reply.is_object() || !reply.contains(key) || !reply[key].is_string()) return {};
    return reply[key].get<std::string>();
}

SignUpReply SignUpReply::judge(const plat::Value& reply, const std::optional<RestError>& error) {
    if (error) {
        LUM_LOG_WARN("verification request failed: %s", error->message.c_str());
        return {false, localizedText("Login.NoConnection")};
    }
    if (!reply.is_object()) return {false, localizedText("Login.ServiceError")};
    // One mark is enough. An object without any, even {}, is a success, and a "success" that is
    // not a boolean is ignored.
    bool failed = (reply.contains("error") && isSet(reply["error"])) ||
                  (reply.contains("errors") && isSet(reply["errors"])) || statusSaysFailure(reply) ||
                  (reply.contains("success") && reply["success"].is_boolean() && !reply["success"].get<bool>());
    if (!failed) return {true, {}};
    return {false, reasonFrom(reply)};
}

}  // namespace lumoro
