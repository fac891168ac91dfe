#pragma once
// Small text helpers of the sign-up fields.

#include <string>
#include <string_view>

namespace lumoro::digittext {

// The ASCII decimal digits of the text, in order.
std::string digitsOf(std::string_view text);
// The number of UTF-16 units, as the fields count characters.
size_t characterCount(std::string_view utf8);
void removeAll(std::string& text, std::string_view what);

}  // namespace lumoro::digittext
