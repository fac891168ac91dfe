#pragma once
#include <cstdint>
#include <string>

namespace lumoro::detail {
// Appends one Unicode code point to `out` as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);
}  // namespace lumoro::detail
