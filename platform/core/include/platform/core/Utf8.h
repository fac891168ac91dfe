#pragma once
// UTF-8 walking shared by every layer that reads or builds text byte by byte.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::utf8 {

// Strict validation: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValid(std::string_view bytes);

// The text with every invalid byte replaced by U+FFFD: what outside text
// becomes before it is stored, logged or handed on. Valid text comes back as is.
std::string valid(std::string_view bytes);

// Decodes the code point at `pos` and advances `pos`; invalid bytes decode as
// U+FFFD one byte at a time so that a walk always ends.
char32_t next(std::string_view text, size_t& pos);

void append(std::string& out, char32_t cp);

// The text itself when valid, else with U+FFFD for each invalid byte: what
// outside text becomes before it is stored, logged or handed on.
std::string repaired(std::string_view text);

// Length of the text in UTF-16 code units.
size_t utf16Length(std::string_view text);

}  // namespace plat::utf8
