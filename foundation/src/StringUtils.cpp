/*
 * Offers independent text helpers for random strings, hashes, durations, sizes, decoding and
 * clean-up. Those that look for ASCII characters work byte by byte, which leaves multi-byte UTF-8
 * characters intact, while those that judge white space step through whole code points. They share
 * no changing state.
 */
#include "foundation/StringUtils.h"

#include <openssl/evp.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <map>
#include <memory>

#include "platform/core/Utf8.h"
#include "foundation/SecureRandom.h"

namespace lumoro {
namespace {

constexpr std::string_view kRandomAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The search resumes after the inserted text, so a replacement is not scanned again: one pass
// turns four spaces into two, which is why trim() repeats it. The searched text must not be empty,
// as it would match at every position.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Returns -1 for a character that is not a hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The format must take a double and then a string. The comparison is strict, so 1024 stays in
// Bytes while 1536 becomes 1.5 KB. The largest int32_t comes to just under 2 GB.
std::string sizeText(int32_t bytes, const char* format) {
    static const char* const kUnits[] = {"Bytes", "KB", "MB", "GB", "TB"};
    double value = bytes;
    size_t unit = 0;
    while (value > 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value, kUnits[unit]);
    return buffer;
}

}  // namespace

// A length of zero or less gives an empty string. Drawing through secureRandomBelow() makes all 62
// characters equally likely, which a plain modulo of a random byte would not.
std::string randStringWithLength(int32_t length) {
    if (length <= 0) return {};
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        out += kRandomAlphabet[secureRandomBelow(static_cast<uint32_t>(kRandomAlphabet.size()))];
    return out;
}

std::string md5(std::string_view text) {
    // Hashes only up to the first NUL byte, as for a C string; without one, find() gives npos and
    // the whole text is kept.
    text = text.substr(0, text.find('\0'));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(text.data(), text.size(), digest, &digestLength, EVP_md5(), nullptr);
    std::string hex;
    // Two hex digits and the terminator; the 16 digest bytes become 32 lower-case characters.
    char pair[3];
    for (unsigned int i = 0; i < digestLength; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// 3725 gives "1:02:05" and 65 gives "01:05": the hours appear only when they are not zero.
std::string durationTransformedValue(int32_t seconds) {
    long s = seconds;
    long hours = s / 3600;
    long minutes = (s / 60) % 60;
    long secs = s % 60;
    char buffer[64];
    if (hours != 0) std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", hours, minutes, secs);
    else std::snprintf(buffer, sizeof buffer, "%02ld:%02ld", minutes, secs);
    return buffer;
}

std::string sizeToTransformedValue(int32_t bytes) { return sizeText(bytes, "%4.2f %s"); }
// The width of 4 pads on the left, so 5 comes out as three spaces and "5 Bytes".
std::string sizeToTransformedValuePretty(int32_t bytes) { return sizeText(bytes, "%4.0f %s"); }

// Newlines are removed without a space in their place: the lines "a" and "b" become "ab". Carriage
// returns stay.
std::string singleLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n') out += c;
    return out;
}

std::optional<std::string> URLDecode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            // Both digits must be present, so a text ending in "%4" is refused, while "%41" gives
            // 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= text.size()) return std::nullopt;
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
            // Skips the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            bytes += c;
        }
    }
    // Checked only once everything is decoded, because one character can span several escapes, as
    // in "%C3%A9".
    if (!plat::utf8::isValid(bytes)) return std::nullopt;
    return bytes;
}

bool isWhiteSpaceOrNewline(char32_t cp) {
    // These are control characters in Unicode, not separators, so the category test below would
    // miss them.
    if (cp == 0x09 || (cp >= 0x0A && cp <= 0x0D) || cp == 0x85) return true;
    int8_t type = u_charType(static_cast<UChar32>(cp));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Besides stripping the ends, this collapses runs of spaces and swaps in typographic dashes and
// quotation marks, so the result can differ in the middle too.
std::string trim(std::string_view text) {
    // Strip white space at both ends, walking whole code points.
    size_t begin = 0;
    while (begin < text.size()) {
        size_t pos = begin;
        if (!isWhiteSpaceOrNewline(plat::utf8::next(text, pos))) break;
        begin = pos;
    }
    // The forward scan leaves end just past the last code point that is not white space. Text made
    // of white space alone keeps end equal to begin and gives an empty string.
    size_t end = begin;
    for (size_t pos = begin; pos < text.size();) {
        if (!isWhiteSpaceOrNewline(plat::utf8::next(text, pos))) end = pos;
    }
    std::string out(text.substr(begin, end - begin));
    while (out.find("  ") != std::string::npos) replaceAll(out, "  ", " ");
    // Runs after the spaces are collapsed, so a double hyphen set off by several spaces matches
    // too, while "a--b" is left alone.
    replaceAll(out, " -- ", " \u2014 ");
    replaceAll(out, "<<", "\u00AB");
    replaceAll(out, ">>", "\u00BB");
    return out;
}

std::vector<std::string> getEmojiFromString(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    // Character breaks keep a base emoji together with its modifiers and joined parts as one
    // sequence.
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return {};
    breaks->setText(unicode);
    // Keyed by the first code point, so the result is sorted by it and not by position. Sequences
    // with the same first code point share an entry and the last one wins: a thumbs-up in two skin
    // tones is returned once.
    std::map<char32_t, std::string> found;
    for (int32_t start = breaks->first(), end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        UChar first = unicode.charAt(start);
        char32_t key = 0;
        if (U16_IS_LEAD(first)) {
            // Code points above U+FFFF take two UTF-16 units; U+1F600 is read back from D83D and
            // DE00. A lone half is skipped.
            if (start + 1 >= end || !U16_IS_TRAIL(unicode.charAt(start + 1))) continue;
            char32_t scalar = U16_GET_SUPPLEMENTARY(first, unicode.charAt(start + 1));
            if (scalar >= 0x1D000 && scalar <= 0x1F77F) key = scalar;
        } else if (first >= 0x2100 && first <= 0x26FF) {
            key = first;
        }
        // Zero marks a first character outside both ranges, such as a letter.
        if (key == 0) continue;
        std::string sequence;
        unicode.tempSubStringBetween(start, end).toUTF8String(sequence);
        found[key] = sequence;
    }
    std::vector<std::string> out;
    out.reserve(found.size());
    for (auto& entry : found) out.push_back(std::move(entry.second));
    return out;
}

std::string htmlentities(std::string_view text) {
    std::string out(text);
    replaceAll(out, "<", "&lt;");
    replaceAll(out, ">", "&gt;");
    return out;
}

// Drops only the plain space character; tabs, newlines and other Unicode spaces stay.
std::string removeAllSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// Empty text counts as blank and gives true.
bool allSpaceAllNewLine(std::string_view text) {
    for (size_t pos = 0; pos < text.size();)
        if (!isWhiteSpaceOrNewline(plat::utf8::next(text, pos))) return false;
    return true;
}

}  // namespace lumoro
