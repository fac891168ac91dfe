#pragma once
// The phone-number formatting facility of the sign-in forms: groups a number
// written in international form ("+" and the calling code, then digits) the
// way its country writes it, and tells whether a text is a valid number.
// Safe from any thread.

#include <string>

namespace lumoro {

class PhoneNumberFormatter {
public:
    // "+4915123456789" gives "+49 1512 3456789"; text the facility cannot
    // group comes back as its digits (with the "+" when it had one).
    static std::string format(const std::string& international);
    // A complete number valid for its country ("+" and code first), written
    // with digits, blanks, "-", "." and parentheses only.
    static bool isValidPhoneNumber(const std::string& text);
    // "+" and the decimal digits of the text: the form the service takes.
    static std::string normalized(const std::string& text);
};

}  // namespace lumoro
