#include "account/login/LoginIdentifier.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "foundation/StringUtils.h"

namespace lumoro::login_identifier {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isLocalPartChar(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool isLabelChar(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '-'; }

// "label." repeated at least once, then two to four letters.
bool isDomain(std::string_view domain) {
    size_t lastDot = domain.rfind('.');
    if (lastDot == std::string_view::npos) return false;
    std::string_view tld = domain.substr(lastDot + 1);
    if (tld.size() < 2 || tld.size() > 4 || !std::all_of(tld.begin(), tld.end(), isAsciiLetter)) return false;
    std::string_view labels = domain.substr(0, lastDot + 1);
    size_t start = 0;
    while (start < labels.size()) {
        size_t dot = labels.find('.', start);
        if (dot == start) return false;
        if (!std::all_of(labels.begin() + static_cast<long>(start), labels.begin() + static_cast<long>(dot), isLabelChar))
            return false;
        start = dot + 1;
    }
    return true;
}

// The code point that starts at `at` and its length in bytes (a stray byte counts as itself).
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (at + length > text.size()) return {lead, 1};
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {lead, 1};
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    return {cp, length};
}

}  // namespace

std::string trimmed(const std::string& text) {
    // The text's extent without the white space at its ends, found in one walk.
    size_t begin = text.size();
    size_t end = 0;
    for (size_t at = 0; at < text.size();) {
        auto [cp, length] = codePointAt(text, at);
        if (!isWhiteSpaceOrNewline(cp)) {
            begin = std::min(begin, at);
            end = at + length;
        }
        at += length;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string();
}

bool isValidEmail(const std::string& text) {
    size_t at = text.find('@');
    if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
    std::string_view view(text);
    std::string_view local = view.substr(0, at);
    return std::all_of(local.begin(), local.end(), isLocalPartChar) && isDomain(view.substr(at + 1));
}

bool beginsWithServicePrefix(const std::string& text) { return text.rfind("788", 0) == 0 || text.rfind("799", 0) == 0; }

int32_t loginTypeOf(const std::string& identifier) {
    if (isValidEmail(identifier)) return kEmail;
    if (beginsWithServicePrefix(identifier)) return kServiceNumber;
    return kOtherName;
}

bool readsAsDecimalInteger(const std::string& text) {
    size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (start >= text.size()) return false;
    return std::all_of(text.begin() + static_cast<long>(start), text.end(), isAsciiDigit);
}

std::string pbxTokenUserName(const std::string& identifier) {
    if (loginTypeOf(identifier) == kOtherName && readsAsDecimalInteger(identifier)) return "+1" + identifier;
    return identifier;
}

}  // namespace lumoro::login_identifier
