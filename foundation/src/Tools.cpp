/*
 * Classifies phone numbers by their digits alone and reads the VoIP switch from the settings.
 * Eleven-digit numbers meet two rules: the country type also looks at the third digit, the
 * availability check stops at the second. So 14512345678 is available yet has type 0.
 */
#include "foundation/Tools.h"

namespace lumoro {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// True for empty text, so callers test the length as well.
bool allAsciiDigits(std::string_view text) {
    for (char c : text) {
        if (!isAsciiDigit(c)) return false;
    }
    return true;
}

bool isTenDigits(std::string_view number) { return number.size() == 10 && allAsciiDigits(number); }

// The two digits after the leading 1 of a mobile number.
bool isMobilePrefix(char second, char third) {
    switch (second) {
    case '3':
    case '8':
        return true;
    case '4':
        return third == '7';
    case '5':
        return third != '4';
    case '7':
        return third == '0' || third == '6' || third == '7' || third == '8';
    default:
        return false;
    }
}

bool isMobileNumber(std::string_view number) {
    // The length is tested first, which keeps the indexing in range.
    return number.size() == 11 && allAsciiDigits(number) && number[0] == '1' && isMobilePrefix(number[1], number[2]);
}

bool isAvailableElevenDigits(std::string_view number) {
    if (number.size() != 11 || !allAsciiDigits(number) || number[0] != '1') return false;
    const char second = number[1];
    return second == '3' || second == '4' || second == '5' || second == '7' || second == '8';
}

}  // namespace

// Gives 1 for a mobile number of eleven digits, 2 for any ten digits and 0 for the rest.
int Tools::getPhoneNumberCountryType(std::string_view number) {
    if (isMobileNumber(number)) return 1;
    if (isTenDigits(number)) return 2;
    return 0;
}

bool Tools::checkPhoneNumberAvailabe(std::string_view number) {
    return isAvailableElevenDigits(number) || isTenDigits(number);
}

bool Tools::getVoIPEnabled(const SettingReader& settings) {
    const auto value = settings.getSetting("voip_enabled");
    // Only the exact text NO turns it off; a missing setting or a lowercase no leaves it on.
    return !(value && *value == "NO");
}

}  // namespace lumoro
