#pragma once
// Percent-encoding (RFC 3986, UTF-8 bytes) of the values the REST operations
// put into URL paths, queries and form texts. The transport never encodes a
// URL again, so every value is encoded exactly once, here.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumoro::url {

// Encodes everything but the unreserved characters A-Z a-z 0-9 "-" "." "_" "~",
// so "&", "=", "+", "/", "?" and spaces can never split a value.
std::string encodeComponent(std::string_view value);
// A value pasted into one path segment (same set: "/" must not start a new segment).
inline std::string encodePathSegment(std::string_view value) { return encodeComponent(value); }
// "key=value" pairs joined by "&", keys and values encoded as components.
std::string formText(const std::vector<std::pair<std::string, std::string>>& pairs);
// Undoes percent-escapes ("+" stays as it is); malformed escapes are kept verbatim.
std::string decode(std::string_view text);

}  // namespace lumoro::url
