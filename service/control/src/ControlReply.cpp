/*
 * Builds the text of a reply: a JSON object, optionally wrapped as a callback call, and its UTF-16
 * form. The functions share no state. Wrapping joins single-byte text, so it has to come before
 * the conversion to UTF-16.
 */
#include "service/control/ControlReply.h"

#include <cstdio>

#include "platform/core/Utf8.h"

namespace lumoro::control {

std::string jsonEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    // Unsigned matters: as negative chars, UTF-8 bytes from 0x80 up would pass the `< 0x20` test
    // and be escaped instead of copied.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string createJsonResponse(int32_t header, const std::string& value, int32_t code) {
    return "{\"header\":" + std::to_string(header) + ",\"value\":\"" + jsonEscaped(value) +
           "\",\"code\":" + std::to_string(code) + "}";
}

namespace {

bool isIdentifierStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// Dots let a member path such as "app.onReply" through.
bool isIdentifierPart(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9') || c == '.'; }

void appendUnit(std::string& out, char16_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

}  // namespace

bool isCallbackName(const std::string& name) {
    // The empty check must come first, since front() needs a character.
    if (name.empty() || !isIdentifierStart(name.front())) return false;
    for (char c : name) {
        if (!isIdentifierPart(c)) return false;
    }
    return true;
}

std::string wrapForCallback(const std::optional<std::string>& callback, const std::string& reply) {
    // An unfit name is dropped silently: the reply goes out unwrapped.
    if (!callback || !isCallbackName(*callback)) return reply;
    return *callback + "(" + reply + ")";
}

std::string utf16LittleEndianWithBom(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    out.reserve(2 + utf8.size() * 2);
    for (size_t pos = 0; pos < utf8.size();) {
        // `next` moves `pos` on; the loop has no step of its own.
        char32_t point = plat::utf8::next(utf8, pos);
        if (point < 0x10000) {
            appendUnit(out, static_cast<char16_t>(point));
        } else {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, giving 0xD83D and
            // 0xDE00, written as bytes 3D D8 00 DE.
            point -= 0x10000;
            appendUnit(out, static_cast<char16_t>(0xD800 + (point >> 10)));
            appendUnit(out, static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        }
    }
    return out;
}

}  // namespace lumoro::control
