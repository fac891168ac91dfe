#pragma once
// How the conference records read the service's JSON: integers from numbers
// or from texts that begin with a decimal integer, texts from texts or
// numbers; anything else (missing, null, objects, lists) gives the default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace lumoro::conference_json {

// The integer a text begins with (blanks, an optional sign, then digits),
// held within 32 bits; 0 when it begins with none.
int32_t leadingInteger(std::string_view text);

// The integer under `key`: a number (held within 32 bits, fractions cut), a
// text through leadingInteger, true as 1; 0 otherwise.
int32_t integerOf(const plat::Value& object, const char* key);
// The same read from the value itself.
int32_t integerFrom(const plat::Value& value);

// The text under `key`: a text as itself, a number as its decimal text;
// the empty text otherwise.
std::string textOf(const plat::Value& object, const char* key);
// The same read from the value itself.
std::string textFrom(const plat::Value& value);

// The same for a value that may not be an object; none when it is missing or no text.
std::optional<std::string> optionalTextOf(const plat::Value& object, const char* key);

// Writes the text under `key` when it is present (an empty text too).
void putWhenPresent(plat::Value& object, const char* key, const std::optional<std::string>& text);

// Replies: "status" "ok" at the top level, or inside "response".
bool statusOk(const plat::Value& reply);
bool responseStatusOk(const plat::Value& reply);
// A reply's "message" (the response object's first, for replies that carry one).
std::string replyMessage(const plat::Value& reply);

}  // namespace lumoro::conference_json
