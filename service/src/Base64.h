#pragma once
// Base64 (RFC 4648, standard alphabet, padded, no line breaks).

#include <string>
#include <string_view>

namespace lumoro::detail {
std::string base64Encode(std::string_view bytes);
}
