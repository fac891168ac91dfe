#include "calls/PlainPartyText.h"

#include <cstdint>

#include "platform/core/Utf8.h"

namespace lumoro {
namespace {

bool isDropped(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    if (cp == 0x2028 || cp == 0x2029) return true;
    if (cp >= 0x200E && cp <= 0x200F) return true;  // direction marks
    if (cp >= 0x202A && cp <= 0x202E) return true;  // embeddings and overrides
    if (cp >= 0x2066 && cp <= 0x2069) return true;  // isolates
    return cp == 0x061C || cp == 0xFEFF;
}

}  // namespace

std::string plainPartyText(const std::string& text, size_t maxChars) {
    std::string out;
    size_t kept = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = plat::utf8::next(text, i);
        if (isDropped(cp)) continue;
        if (kept == maxChars) {
            if (maxChars > 0) {
                // Make room for the ellipsis: drop the last kept code point.
                while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
                if (!out.empty()) out.pop_back();
                plat::utf8::append(out, 0x2026);
            }
            return out;
        }
        plat::utf8::append(out, cp);
        ++kept;
    }
    return out;
}

}  // namespace lumoro
