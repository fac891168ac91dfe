/*
 * Looks up localized strings, fills their placeholders, cuts text by UTF-16 length and reads
 * integers. fill scans the pattern by hand and copies what it doesn't recognise as written. The
 * two length functions convert through plat::AttributedString, because a std::string counts UTF-8
 * bytes and not UTF-16 units.
 */
#include "ChatText.h"

#include <cctype>
#include <climits>

#include "foundation/LocalizedStringTable.h"
#include "platform/ui/AttributedString.h"

namespace lumoro::chattext {

std::string localized(const std::string& key) { return LocalizedStringTable::lookup(key); }

namespace {

bool isLengthModifier(char c) { return c == 'l' || c == 'h' || c == 'q' || c == 'z'; }
bool isConversion(char c) { return c == '@' || c == 'd' || c == 'i' || c == 'u' || c == 's'; }

}  // namespace

std::string fill(const std::string& pattern, const std::vector<std::string>& arguments) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t position = 0;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
            position = position * 10 + static_cast<size_t>(pattern[j] - '0');
            ++j;
        }
        // Digits are a position only when a dollar sign follows: with the arguments 3 and 9, "%2$@
        // of %1$@" gives "9 of 3". Position 0 is refused, since positions start at 1.
        const bool positional = j < pattern.size() && pattern[j] == '$' && position > 0;
        if (positional)
            ++j;
        else if (j != i + 1) {  // a width, which our patterns never carry: keep the text as written
            out += pattern[i];
            continue;
        }
        while (j < pattern.size() && isLengthModifier(pattern[j])) ++j;
        if (j >= pattern.size() || !isConversion(pattern[j])) {
            out += pattern[i];
            continue;
        }
        // A positional placeholder doesn't advance next, so plain ones still take the arguments in
        // order from the first.
        const size_t index = positional ? position - 1 : next++;
        if (index < arguments.size()) out += arguments[index];
        i = j;
    }
    return out;
}

std::string cutToUtf16Units(const std::string& text, size_t units) {
    std::u16string wide = plat::AttributedString::fromUtf8(text);
    if (wide.size() <= units) return text;
    size_t keep = units;
    // A high surrogate in the last kept place would lose its partner: cutting "ab" plus an emoji
    // (4 units) to 3 units keeps 2.
    if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF) --keep;
    return plat::AttributedString::toUtf8(wide.substr(0, keep));
}

size_t utf16Length(const std::string& text) { return plat::AttributedString::fromUtf8(text).size(); }

int32_t intValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i++] - '0');
        // Stops once value passes INT_MAX + 1, so a long run of digits can't overflow it, while
        // -2147483648 is still read exactly.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace lumoro::chattext
