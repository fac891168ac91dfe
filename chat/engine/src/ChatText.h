#pragma once
// Text helpers of the chat engine: string-table lookups, filling a table
// pattern by substitution, cutting at a UTF-16 length, integer values.

#include <cstdint>
#include <string>
#include <vector>

namespace lumoro::chattext {

// The installed string table's text for the key (the key when missing).
std::string localized(const std::string& key);

// Fills "%@", "%d", "%i", "%u", "%ld", "%lu", "%lld", "%s" and their
// positional forms ("%2$@") with the arguments, in order; "%%" is "%".
// Translations are resources, so they are never handed to printf: a
// placeholder without an argument becomes empty.
std::string fill(const std::string& pattern, const std::vector<std::string>& arguments);

// The text cut to at most `units` UTF-16 code units, never inside a
// character (a surrogate pair stays whole or goes whole).
std::string cutToUtf16Units(const std::string& text, size_t units);
size_t utf16Length(const std::string& text);

// The leading integer of the text, as the platform's intValue reads it:
// blanks skipped, an optional sign, digits up to the first other character,
// clamped to the 32-bit range; 0 when there are none.
int32_t intValue(const std::string& text);

}  // namespace lumoro::chattext
