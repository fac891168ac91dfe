/*
 * Compares UUID texts ignoring case; empty texts never match, even each other.
 */
#include "foundation/UuidText.h"

#include <algorithm>
#include <cctype>

namespace lumoro {

bool sameUuid(std::string_view a, std::string_view b) {
    if (a.empty() || a.size() != b.size()) return false;
    return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // std::tolower is undefined for negative values, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace lumoro
