/*
 * Turns dial pad text into digits, a number to call or a grouped display form, and picks a digit
 * map for a number. The functions keep no state; the caller supplies the formatter and the pattern
 * matcher. Filtering reduces the text to digits before the formatter groups them, and brackets,
 * hyphens and spaces are taken out again when the number is to be called.
 */
#include "calls/DialpadNumber.h"

#include <algorithm>

#include <cctype>
#include <sstream>

namespace lumoro {

std::string filterDialpadText(const std::string& text, const std::function<std::string(const std::string&)>& format) {
    std::string t = text;
    // An opening bracket without its closing one costs the last character too: "(212" leaves "21".
    // Otherwise the digits would be unchanged and the formatter would write the same text again.
    if (t.find('(') != std::string::npos && t.find(')') == std::string::npos) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty()) t.pop_back();
    }
    std::string digits;
    for (char c : t)
        if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < kDialpadMaxDigits) digits += c;
    std::string result = format ? format(digits) : digits;
    return result == "+" ? std::string() : result;
}

bool dialpadTextHasLetters(const std::string& text) {
    for (char c : text) {
        // isalpha needs a non-negative value, hence the cast. Bytes from 0x80 up, as in UTF-8 text
        // beyond ASCII, count as letters.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte) || byte >= 0x80) return true;
    }
    return false;
}

std::string dialpadNumberFromText(const std::string& text) {
    std::string number;
    for (char c : text)
        if (c != '-' && c != '(' && c != ')' && c != ' ') number += c;
    return number;
}

namespace {

bool fitsAlternatives(const std::string& number, const std::string& patterns) {
    // After this prefix check only lengths are compared: "7881234" fits "788xxxx|1xxxxxxxxxx" by
    // its seven characters.
    if (number.rfind("1", 0) != 0 && number.rfind("788", 0) != 0) return false;
    std::stringstream alternatives(patterns);
    for (std::string one; std::getline(alternatives, one, '|');)
        if (one.size() == number.size()) return true;
    return false;
}

}  // namespace

int32_t digitMapIndexForNumber(const std::string& number, const plat::Value& digitMap,
                               const std::function<int(const std::string&, const std::string&)>& matches) {
    if (!digitMap.is_object()) return 0;
    // The lowest fitting index wins. A result of 0 means either that digitmap_0 fits or that
    // nothing does.
    for (int32_t i = 0; i <= 5; ++i) {
        const std::string key = "digitmap_" + std::to_string(i);
        if (!digitMap.contains(key) || !digitMap.at(key).is_string()) continue;
        const std::string pattern = digitMap.at(key).get<std::string>();
        const bool fits = pattern.find('|') != std::string::npos ? fitsAlternatives(number, pattern)
                                                                 : matches && matches(number, pattern) == 1;
        if (fits) return i;
    }
    return 0;
}

std::string formatNorthAmericanNumber(const std::string& digits) {
    auto group = [](const std::string& ten) {
        return "(" + ten.substr(0, 3) + ") " + ten.substr(3, 3) + "-" + ten.substr(6);
    };
    if (digits.size() == 10) return group(digits);
    if (digits.size() == 11 && digits[0] == '1') return "1 " + group(digits.substr(1));
    return digits;
}

std::string formatWithPattern(const std::string& digits, const std::string& pattern) {
    const bool ownNumber = digits.rfind("788", 0) == 0 || digits.rfind("799", 0) == 0;
    const auto places = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), 'x'));
    // Short, overlong and 788 or 799 numbers stay plain. Otherwise "55501" in "xxx-xxxx" becomes
    // "555-01", and the loop ends with the digits, so no separator trails.
    if (ownNumber || digits.size() <= 4 || digits.size() > places) return digits;
    std::string shown;
    size_t used = 0;
    for (char c : pattern) {
        if (used == digits.size()) break;
        shown += c == 'x' ? digits[used++] : c;
    }
    return shown;
}

}  // namespace lumoro
