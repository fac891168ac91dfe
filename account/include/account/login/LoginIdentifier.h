#pragma once
// How the login chains read the identifier a user types: trimming, the
// e-mail test, the login type and the user name the token request sends.

#include <cstdint>
#include <string>

namespace lumoro::login_identifier {

// The three login types, kept in the account row and under "lastlogintype".
inline constexpr int32_t kEmail = 7;
inline constexpr int32_t kServiceNumber = 8;  // begins with "788" or "799"
inline constexpr int32_t kOtherName = 9;

// Without white space and line ends at both ends.
std::string trimmed(const std::string& text);
// The whole text is an address: letters, digits and "._%+-", "@", then one or
// more labels each followed by a dot, then a top-level domain of two to four
// ASCII letters.
bool isValidEmail(const std::string& text);
bool beginsWithServicePrefix(const std::string& text);
// 7 for an e-mail address, else 8 for a "788"/"799" number, else 9.
int32_t loginTypeOf(const std::string& identifier);
// An optional sign and one or more decimal digits, nothing else.
bool readsAsDecimalInteger(const std::string& text);
// The name the PBX login window's token request sends: "+1" before a name
// of type 9 that reads as a decimal integer, the name itself otherwise.
std::string pbxTokenUserName(const std::string& identifier);

}  // namespace lumoro::login_identifier
