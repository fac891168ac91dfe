/*
 * Tests and rewrites typed text, and gives messages for a few result codes. The functions are
 * independent of one another apart from a shared pattern helper, and they report failure through
 * their return values.
 */
#include "directory/ui/OwnProfileRules.h"

#include <memory>
#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace lumoro::ownprofile {

namespace {

constexpr size_t kMostPhoneDigits = 15;

bool patternMatches(const char* pattern, const std::string& text, bool whole) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(
        new icu::RegexMatcher(icu::UnicodeString::fromUTF8(pattern), icu::UnicodeString::fromUTF8(text), 0, status));
    // A pattern that does not compile and a match that fails both come back as false, so a caller
    // cannot tell them from text that does not fit.
    if (U_FAILURE(status)) return false;
    const bool found = whole ? matcher->matches(status) : matcher->find(status);
    return U_SUCCESS(status) && found;
}

}  // namespace

bool checkPhoneNumberAvailabe(const std::string& text) {
    return patternMatches("(^(1[34578])\\d{9}$)||(^[0-9]{10}$)", text, true);
}

bool checkEmailAvailabe(const std::string& text) {
    return patternMatches("^([a-zA-Z0-9_.-])+@(([a-zA-Z0-9])+.)+([a-zA-Z0-9]{2,4})+$", text, false);
}

std::string reformatPhone(const std::string& typed) {
    std::string text = typed;
    if (text.find('(') != std::string::npos && text.find(')') == std::string::npos) {
        // Applies when a bracket is open, none is closed and the text ends in blanks: "+1 (23 "
        // becomes "+1 (2", so the digits are 1 and 2.
        const size_t kept = text.find_last_not_of(' ');
        if (kept != std::string::npos && kept + 1 < text.size()) text.erase(kept);  // the blanks and one before them
    }
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9' && digits.size() < kMostPhoneDigits) digits += c;
    if (digits.empty()) return std::string();
    using i18n::phonenumbers::PhoneNumberUtil;
    // The caller owns the formatter. "ZZ" is the library's unknown region, so the leading plus
    // makes it read the country from the digits. Each InputDigit() replaces shown with the whole
    // text so far.
    std::unique_ptr<i18n::phonenumbers::AsYouTypeFormatter> formatter(
        PhoneNumberUtil::GetInstance()->GetAsYouTypeFormatter("ZZ"));
    std::string shown;
    formatter->InputDigit('+', &shown);
    for (char digit : digits) formatter->InputDigit(digit, &shown);
    return shown == "+" ? std::string() : shown;
}

// A code outside this list gives nullopt, which leaves the wording to the caller.
std::optional<std::string> alertTextForCode(const std::string& code) {
    if (code == "512") return "The required parameter failed";
    if (code == "508") return "Access_token error";
    if (code == "2") return "update failed";
    if (code == "3") return "The parameter value failed";
    return std::nullopt;
}

}  // namespace lumoro::ownprofile
