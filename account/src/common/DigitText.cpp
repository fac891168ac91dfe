/*
 * Small helpers that filter, count and strip text.
 */
#include "account/common/DigitText.h"

#include "platform/ui/AttributedString.h"

namespace lumoro::digittext {

std::string digitsOf(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

size_t characterCount(std::string_view utf8) { return plat::AttributedString::fromUtf8(std::string(utf8)).size(); }

void removeAll(std::string& text, std::string_view what) {
    // An empty pattern matches everywhere and erases nothing, so the loop would not end.
    if (what.empty()) return;
    // The search resumes at the cut: removing "ab" from "aabb" leaves "ab".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

}  // namespace lumoro::digittext
