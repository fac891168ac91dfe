#pragma once
// Reading the service's replies without trusting their shape: a member of
// the wrong type, a reply that is no object, an HTML page read as null all
// read as "missing".

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro::reply {

// A text member as itself, a number as its decimal text; "" otherwise.
std::string text(const plat::Value& object, const char* key);
// An integer member or the integer its text starts with; nothing when the
// member is missing or neither.
std::optional<int64_t> integer(const plat::Value& object, const char* key);
// The member when the object has it with that type, else null.
const plat::Value& object(const plat::Value& object, const char* key);
const plat::Value& array(const plat::Value& object, const char* key);
// The granted access token of a token reply: a non-empty text, else "".
std::string accessToken(const plat::Value& reply);
// "response"."status" is "ok".
bool responseIsOk(const plat::Value& reply);
// The top-level "status" is "ok".
bool statusIsOk(const plat::Value& reply);
// The reply with the secrets it carries remembered by the log redactor, as
// a text for the log with them taken out.
std::string forLog(const plat::Value& reply);

}  // namespace lumoro::reply
