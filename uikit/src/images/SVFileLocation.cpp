#include "uikit/images/SVFileLocation.h"

#include <cinttypes>
#include <cstdio>

namespace lumoro {

std::string SVPictureLocation::cacheKey() const {
    char text[48];
    std::snprintf(text, sizeof text, "%" PRIu64 "_%" PRIu64, uint64_t(volume_id), uint64_t(secret));
    return text;
}

uint64_t SVPictureLocation::hashCacheKey() const {
    if (!hashCacheKey_) hashCacheKey_ = cacheHashOfString(cacheKey());
    return *hashCacheKey_;
}

uint64_t cacheHashOfString(const std::string& text) {
    // FNV-1a: stable across runs, so a key stays the same between launches.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace lumoro
