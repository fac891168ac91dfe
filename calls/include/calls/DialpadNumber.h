#pragma once
// The dial pad's number rules: what typing leaves in the field, the number
// a call action takes from the field's text, and which SIP account the
// organisation's digit map gives a number.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

inline constexpr size_t kDialpadMaxDigits = 25;

// The field's text after an edit: a "(" without ")" loses the last
// non-space character (and the spaces after it), then only decimal digits
// stay, at most 25, grouped by `format` (the locale's phone-number format;
// unset: digits as they are). A result of just "+" is empty.
std::string filterDialpadText(const std::string& text,
                              const std::function<std::string(const std::string&)>& format = {});

// Whether the text holds letters (any alphabet), which the filter drops.
bool dialpadTextHasLetters(const std::string& text);

// The number a call action places: the text without "-", "(", ")" and " ".
std::string dialpadNumberFromText(const std::string& text);

// The digit-map index for a number: the first of "digitmap_0" .. "digitmap_5"
// whose pattern fits, else 0. A pattern text with "|" fits a number that
// begins with "1" or "788" and is as long as one alternative; other
// pattern texts go to `matches` (1: it fits).
int32_t digitMapIndexForNumber(const std::string& number, const plat::Value& digitMap,
                               const std::function<int(const std::string&, const std::string&)>& matches);

// Groups ten digits as "(555) 010-0199" and eleven starting with 1 as
// "1 (555) 010-0199", the form of the United States and Canada; other
// lengths stay as typed.
std::string formatNorthAmericanNumber(const std::string& digits);

// The digits in a country's national pattern, its "x" places filled in order
// ("xxx-xxx-xxxx": "555-010-0199"), shown only as far as the digits reach
// ("555-01"). Digits the pattern cannot hold (more than its places), the
// service's own numbers (beginning "788" or "799", which are user ids, not
// national numbers) and extensions of 4 digits or fewer stay as typed.
std::string formatWithPattern(const std::string& digits, const std::string& pattern);

}  // namespace lumoro
