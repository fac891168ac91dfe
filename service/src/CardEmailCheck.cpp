/*
 * Matches a whole string against an email pattern.
 */
#include "service/CardEmailCheck.h"

#include <regex>

namespace lumoro::detail {

bool isCardEmail(const std::string& text) {
    // Compiled on the first call only; endings over four letters fail.
    static const std::regex pattern("[A-Z0-9a-z._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}");
    return std::regex_match(text, pattern);
}

}  // namespace lumoro::detail
