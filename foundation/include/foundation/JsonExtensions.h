#pragma once
// JSON text to and from dictionaries (UTF-8 text; parsed values are plain,
// changeable plat::Value containers).

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace lumoro {

// The parsed top-level value, whatever its kind (an array too), or nullopt
// for an absent text, an empty one or one that does not parse.
std::optional<plat::Value> dictionaryWithJsonString(std::optional<std::string_view> text);

// The value as pretty-printed JSON text. Texts that are not valid UTF-8 are
// written with the replacement character rather than failing.
std::string jsonString(const plat::Value& dictionary);

}  // namespace lumoro
