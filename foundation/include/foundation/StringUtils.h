#pragma once
// Small text transformations shared by the screens and services: random
// identifiers, MD5 digests, duration and byte-size texts, single-line,
// URL-decoded, tidied and HTML-escaped texts, emoji picking and blank tests.
// Texts are UTF-8; rules that speak of characters follow UTF-16 code units
// where that makes a difference.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumoro {

// `length` letters and digits drawn from the system's cryptographic random
// generator; 0 or less gives "".
std::string randStringWithLength(int32_t length);

// 32 lower-case hexadecimal digits of the MD5 digest of the text's bytes up
// to its first NUL.
std::string md5(std::string_view text);
inline std::string md5String(std::string_view text) { return md5(text); }

// "m:ss"-style durations: "%02ld:%02ld", or "%ld:%02ld:%02ld" from one hour on.
std::string durationTransformedValue(int32_t seconds);
// "1.50 KB" (two decimals) and "   2 KB" (no decimals, width 4).
std::string sizeToTransformedValue(int32_t bytes);
std::string sizeToTransformedValuePretty(int32_t bytes);

// The text without its line feeds (carriage returns stay).
std::string singleLine(std::string_view text);
// "+" becomes a space, then percent escapes are decoded; none when the escapes
// are malformed or do not form UTF-8.
std::optional<std::string> URLDecode(std::string_view text);
// Ends stripped of white space, runs of spaces folded, " -- " to an em dash,
// "<<" and ">>" to guillemets.
std::string trim(std::string_view text);
// The emoji-like character sequences of the text, one per distinct scalar.
std::vector<std::string> getEmojiFromString(std::string_view text);
// "<" and ">" escaped; nothing else.
std::string htmlentities(std::string_view text);
// Every U+0020 removed; other white space stays.
std::string removeAllSpace(std::string_view text);
// True when every character is white space or a line break ("" too).
bool allSpaceAllNewLine(std::string_view text);

// The white space and line-break set the rules above use.
bool isWhiteSpaceOrNewline(char32_t cp);

}  // namespace lumoro
