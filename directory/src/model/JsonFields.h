#pragma once
// Readers of the service's directory JSON: a missing key, a null and a
// value of another kind all read as absent.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro::directoryjson {

// The member of an object, or null when `object` is no object or lacks it.
const plat::Value* member(const plat::Value& object, const char* key);
// A text member; none when missing or not a text.
std::optional<std::string> text(const plat::Value& object, const char* key);
inline std::string textOrEmpty(const plat::Value& object, const char* key) {
    return text(object, key).value_or("");
}
// A 32-bit number member, from a JSON number or the leading digits of a
// decimal text; 0 when missing or of another kind.
int32_t integer(const plat::Value& object, const char* key);
// The member when it is an object or a list, else null.
const plat::Value* objectMember(const plat::Value& object, const char* key);
const plat::Value* listMember(const plat::Value& object, const char* key);

}  // namespace lumoro::directoryjson
