#pragma once
// Reading the two country tables: lines split at any line break, fields at
// every ";", numbers read the lenient way the tables were written for.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumoro::tabletext {

// The non-empty lines of a UTF-8 file; none when the file is missing,
// unreadable or not UTF-8 (logged).
std::vector<std::string> readLines(const std::filesystem::path& file);
std::vector<std::string> splitLines(std::string_view text);
// Every ";" separates: "a;b;" gives three fields.
std::vector<std::string> splitFields(std::string_view line);
// The value of the leading decimal number after blanks and a sign; 0 when
// there is none, clamped to the 32-bit range.
int32_t leadingInteger(std::string_view field);
// ASCII letters lowered; other characters kept.
std::string lowercase(std::string_view text);

}  // namespace lumoro::tabletext
