/*
 * Reads JSON values whose type is not known beforehand: each reader checks the type before it
 * converts and has a plain answer for a mismatch.
 */
#include "ControlValues.h"

#include <charconv>

namespace lumoro::control {

std::string textOf(const plat::Value& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    if (value.is_number_float()) return plat::writeJson(value);
    return {};
}

std::string textAt(const plat::Value& object, const char* key) {
    // A non-object and a missing key both give empty text, so callers need no check of their own.
    if (!object.is_object()) return {};
    auto found = object.find(key);
    return found == object.end() ? std::string() : textOf(*found);
}

int64_t integerOf(const plat::Value& value, int64_t fallback) {
    if (value.is_number_integer() || value.is_number_unsigned()) return value.get<int64_t>();
    // The fraction is cut off towards zero: 3.9 becomes 3 and -3.9 becomes -3.
    if (value.is_number_float()) return static_cast<int64_t>(value.get<double>());
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        int64_t number = 0;
        const char* begin = text.data();
        const char* end = begin + text.size();
        // from_chars accepts a leading '-' but no '+', so the plus is skipped here. The whole text
        // must then be used up: "+12" gives 12, while "12a", " 12" and "+" give the fallback.
        if (begin != end && *begin == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, number);
        if (ec == std::errc() && ptr == end && begin != end) return number;
    }
    return fallback;
}

bool statusIsOk(const plat::Value& object) { return textAt(object, "status") == "ok"; }

bool responseIsOk(const plat::Value& reply) {
    if (!reply.is_object() || !reply.contains("response")) return false;
    return statusIsOk(reply["response"]);
}

std::string logText(const plat::Value& value) {
    return plat::writeJson(value);
}

}  // namespace lumoro::control
