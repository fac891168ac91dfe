#pragma once
// UUIDs as text: one UUID may be written in upper or lower case (RFC 4122
// reads both as the same), so UUIDs are matched with this, never with ==.

#include <string_view>

namespace lumoro {

// True when `a` and `b` are the same UUID text, whatever the case of their
// hexadecimal digits; an empty text matches nothing.
bool sameUuid(std::string_view a, std::string_view b);

}  // namespace lumoro
