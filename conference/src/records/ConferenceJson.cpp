/*
 * Reads loosely typed JSON into 32-bit integers and texts, and judges service replies. Lookups by
 * key go through one pointer-returning helper, so a missing key and a non-object both end in the
 * default. Numbers of every kind, and digits at the start of a text, pass through one clamp before
 * they become int32_t. The reply checks are built on the same text reads, so a malformed reply
 * counts as not ok.
 */
#include "ConferenceJson.h"

#include <cmath>
#include <limits>

#include "store/SqlValue.h"

namespace lumoro::conference_json {
namespace {

int32_t held(double value) {
    if (std::isnan(value)) return 0;
    if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The pointer refers into the caller's object and is valid only while that object lives unchanged.
const plat::Value* member(const plat::Value& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

int32_t leadingInteger(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Stopping here keeps the next multiplication by ten within int64_t, however long the
        // digit run. "9999999999" stops at its tenth digit and is then clamped to 2147483647.
        if (value > int64_t{1} << 32) break;  // far past the range already
    }
    return held(static_cast<double>(negative ? -value : value));
}

int32_t integerOf(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    return value ? integerFrom(*value) : 0;
}

int32_t integerFrom(const plat::Value& value) {
    if (value.is_number_integer()) return held(static_cast<double>(value.get<int64_t>()));
    if (value.is_number_unsigned()) return held(static_cast<double>(value.get<uint64_t>()));
    if (value.is_number_float()) return held(value.get<double>());
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string()) return leadingInteger(value.get_ref<const std::string&>());
    return 0;
}

std::string textOf(const plat::Value& object, const char* key) { return optionalTextOf(object, key).value_or(""); }

std::string textFrom(const plat::Value& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_boolean()) return std::string();
    return textFromValue(value).value_or("");
}

std::optional<std::string> optionalTextOf(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    // A boolean counts as no text here, although integerFrom reads true as 1.
    if (!value || value->is_boolean()) return std::nullopt;
    return textFromValue(*value);
}

void putWhenPresent(plat::Value& object, const char* key, const std::optional<std::string>& text) {
    if (text) object[key] = *text;
}

bool statusOk(const plat::Value& reply) { return textOf(reply, "status") == "ok"; }

bool responseStatusOk(const plat::Value& reply) {
    const plat::Value* response = member(reply, "response");
    return response && textOf(*response, "status") == "ok";
}

std::string replyMessage(const plat::Value& reply) {
    if (const plat::Value* response = member(reply, "response")) {
        std::string inner = textOf(*response, "message");
        // An empty inner message falls through to the top-level one.
        if (!inner.empty()) return inner;
    }
    return textOf(reply, "message");
}

}  // namespace lumoro::conference_json
