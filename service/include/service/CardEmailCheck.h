#pragma once
// The card features' e-mail test, stricter than the domain lookup's: local
// part of A-Z a-z 0-9 . _ % + -, "@", one or more labels of A-Z a-z 0-9 -
// each followed by ".", then two to four letters.

#include <string>

namespace lumoro::detail {
bool isCardEmail(const std::string& text);
}
