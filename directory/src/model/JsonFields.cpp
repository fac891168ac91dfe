#include "JsonFields.h"

#include <cctype>
#include <climits>

namespace lumoro::directoryjson {

const plat::Value* member(const plat::Value& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

std::optional<std::string> text(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

namespace {
int32_t clamp32(long long value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t leadingDigits(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > INT32_MAX) break;
    }
    return clamp32(negative ? -value : value);
}
}  // namespace

int32_t integer(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    if (!value) return 0;
    if (value->is_number_integer()) {
        if (value->is_number_unsigned()) {
            const auto u = value->get<unsigned long long>();
            return u > INT32_MAX ? INT32_MAX : static_cast<int32_t>(u);
        }
        return clamp32(value->get<long long>());
    }
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!(d == d)) return 0;
        if (d >= double(INT32_MAX)) return INT32_MAX;
        if (d <= double(INT32_MIN)) return INT32_MIN;
        return static_cast<int32_t>(d);
    }
    if (value->is_string()) return leadingDigits(value->get<std::string>());
    return 0;
}

const plat::Value* objectMember(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    return value && value->is_object() ? value : nullptr;
}

const plat::Value* listMember(const plat::Value& object, const char* key) {
    const plat::Value* value = member(object, key);
    return value && value->is_array() ? value : nullptr;
}

}  // namespace lumoro::directoryjson
