/*
 * Checks, decodes, encodes and repairs UTF-8. Everything that reads text goes through one strict
 * decoder, which reports a bad position as length 0; the validity check stops there, while next
 * turns it into U+FFFD and moves on, so repair is a loop of next and append.
 */
#include "platform/core/Utf8.h"

namespace plat::utf8 {
namespace {

struct Decoded {
    char32_t cp;
    size_t length;  // 0 when the bytes at the position are not valid UTF-8
};

Decoded decodeAt(std::string_view s, size_t pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1};
    size_t length;
    char32_t cp;
    char32_t minimum;
    // The minimum is the smallest code point that needs this length; it exposes overlong forms
    // such as C0 80, which decodes to 0, below 0x80.
    if ((lead & 0xE0) == 0xC0) { length = 2; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; cp = lead & 0x07; minimum = 0x10000; }
    else return {0, 0};
    if (pos + length > s.size()) return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) return {0, 0};
        // Each following byte adds six bits: E2 82 AC builds 2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, length};
}

}  // namespace

bool isValid(std::string_view bytes) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        Decoded d = decodeAt(bytes, pos);
        if (d.length == 0) return false;
        pos += d.length;
    }
    return true;
}

std::string valid(std::string_view bytes) {
    if (isValid(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    size_t pos = 0;
    while (pos < bytes.size()) append(out, next(bytes, pos));
    return out;
}

// Requires pos to lie inside the text.
char32_t next(std::string_view text, size_t& pos) {
    Decoded d = decodeAt(text, pos);
    if (d.length == 0) {
        // Skips a single byte, so a cut-off E2 82 at the end becomes two replacement characters.
        ++pos;
        return 0xFFFD;
    }
    pos += d.length;
    return d.cp;
}

// Does not check cp; surrogates would be encoded as they come.
void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code points from U+10000 up take a surrogate pair, so U+1F600 counts 2; a bad byte counts 1, as
// its replacement would.
size_t utf16Length(std::string_view text) {
    size_t pos = 0;
    size_t units = 0;
    while (pos < text.size()) units += next(text, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::string repaired(std::string_view text) {
    if (isValid(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t pos = 0; pos < text.size();) append(out, next(text, pos));
    return out;
}

}  // namespace plat::utf8
