#pragma once
// Reading the loosely typed values of service replies.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

namespace lumoro::control {

// A text member as text; a number becomes its decimal text; anything else empty.
std::string textOf(const plat::Value& value);
std::string textAt(const plat::Value& object, const char* key);
// A number or a decimal text as an integer; `fallback` for anything else.
int64_t integerOf(const plat::Value& value, int64_t fallback = 0);
// Whether the reply's "response" object holds "status" equal to "ok".
bool responseIsOk(const plat::Value& reply);
// Whether an object's "status" member is "ok".
bool statusIsOk(const plat::Value& object);
// JSON text for log lines; never throws on bad UTF-8.
std::string logText(const plat::Value& value);

}  // namespace lumoro::control
