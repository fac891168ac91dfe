/*
 * Formats, checks and normalises international phone numbers without assuming a home country, so
 * the calling code has to be in the text.
 */
#include "account/countries/PhoneNumberFormatter.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>

#include <memory>

namespace lumoro {
namespace {

using i18n::phonenumbers::AsYouTypeFormatter;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The unknown region: numbers are read from their own "+" and calling code.
constexpr const char* kNoRegion = "ZZ";

}  // namespace

std::string PhoneNumberFormatter::format(const std::string& international) {
    PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    // The library hands over ownership of the formatter, while the util is a shared singleton that
    // must not be deleted.
    std::unique_ptr<AsYouTypeFormatter> formatter(util->GetAsYouTypeFormatter(kNoRegion));
    // Each InputDigit call overwrites this with the whole number formatted so far, so the last
    // call's output is the answer; input without digits or "+" gives an empty string.
    std::string result;
    for (char c : international) {
        if ((c >= '0' && c <= '9') || c == '+') formatter->InputDigit(c, &result);
    }
    return result;
}

bool PhoneNumberFormatter::isValidPhoneNumber(const std::string& text) {
    // Letters would be read as keypad digits ("FLOWERS"): a number holds none.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '+' || c == ' ' || c == '-' || c == '(' || c == ')' || c == '.')) return false;
    PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // With no region to fall back on, a number without "+" fails to parse here.
    if (util->Parse(text, kNoRegion, &number) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
    return util->IsValidNumber(number);
}

std::string PhoneNumberFormatter::normalized(const std::string& text) {
    // The "+" is there even without digits: "(49) 30" gives "+4930", "" gives "+".
    std::string digits = "+";
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

}  // namespace lumoro
