#include "service/control/ControlArguments.h"

#include <algorithm>

namespace lumoro::control {

namespace {

// The longest number the engine puts into a request URI.
constexpr size_t kLongestNumber = 63;

ArgumentFault faultOf(const ControlRequest& request, const std::string& name, bool (*wellFormed)(const std::string&)) {
    const size_t named = request.occurrences(name);
    if (named > 1) return ArgumentFault::Repeated;
    const std::string value = request.parameter(name);
    if (value.empty()) return ArgumentFault::Missing;
    return wellFormed(value) ? ArgumentFault::None : ArgumentFault::Malformed;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isDialledNumber(const std::string& value) {
    if (value.size() > kLongestNumber) return false;
    const size_t from = value.front() == '+' ? 1 : 0;
    if (from == value.size()) return false;
    return std::all_of(value.begin() + from, value.end(), [](char c) { return isDigit(c) || c == '*' || c == '#'; });
}

bool isMeetingKey(const std::string& value) {
    return value.size() <= kLongestNumber && std::all_of(value.begin(), value.end(), isDigit);
}

}  // namespace

ArgumentFault dialledNumberFault(const ControlRequest& request, const std::string& name) {
    return faultOf(request, name, isDialledNumber);
}

ArgumentFault meetingKeyFault(const ControlRequest& request, const std::string& name) {
    return faultOf(request, name, isMeetingKey);
}

}  // namespace lumoro::control
