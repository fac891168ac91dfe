#pragma once
// The checks of the arguments that place a call or join a meeting, before
// anything is placed: a number is dialled only when it is one, and only when
// the request names it once (of two "dst" items, neither is surely meant).

#include <string>

#include "service/control/ControlRequest.h"

namespace lumoro::control {

enum class ArgumentFault { None, Missing, Repeated, Malformed };

// A dialled number: at most 63 characters of digits, "*" and "#", with an
// optional leading "+" (values stay undecoded, so "%2B1555" is malformed).
ArgumentFault dialledNumberFault(const ControlRequest& request, const std::string& name);
// A meeting key: digits only.
ArgumentFault meetingKeyFault(const ControlRequest& request, const std::string& name);

}  // namespace lumoro::control
