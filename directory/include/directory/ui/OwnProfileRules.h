#pragma once
// The own-profile form's text rules: the transfer-phone and e-mail
// patterns (ICU regular expressions), the phone field's reformatting while
// typing, and the alert text for a refused update's code.

#include <optional>
#include <string>

namespace lumoro::ownprofile {

// Eleven digits starting 13, 14, 15, 17 or 18, or exactly ten digits.
bool checkPhoneNumberAvailabe(const std::string& text);
// Letters, digits, "_", "." and "-" before "@"; the domain as the service's
// pattern has it (its "." stands for any character).
bool checkEmailAvailabe(const std::string& text);
// The phone field after a change: an unclosed "(" drops its trailing
// blanks with the character before them, only digits stay (at most 15),
// shown in the formatter's international form; nothing for no digits.
std::string reformatPhone(const std::string& typed);
// "512", "508", "2" and "3" have a text; any other code none.
std::optional<std::string> alertTextForCode(const std::string& code);

}  // namespace lumoro::ownprofile
