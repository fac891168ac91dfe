#pragma once
// The one dynamic value type of the application: notification user info, call
// records, JSON replies and stored dictionaries are all plat::Value.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace plat {
using Value = nlohmann::json;
using Dict = nlohmann::json;  // a Value holding an object

// Deeper documents are refused: nothing the service, a peer or a stored file
// sends nests anywhere near this, and deeper ones exhaust the stack.
inline constexpr int kMaxJsonDepth = 256;

// The one way a Value becomes text. Strings that are not valid UTF-8 (outside
// text handed on unchecked) are written with U+FFFD in place of the bad bytes
// instead of throwing. indent < 0 writes one line.
std::string writeJson(const Value& value, int indent = -1);

// The one way outside or stored text becomes a Value: nullopt for text that
// is not JSON or nests deeper than kMaxJsonDepth; `error` (when given) gets
// the reason, for the caller's log line.
std::optional<Value> readJson(std::string_view text, std::string* error = nullptr);
}  // namespace plat
