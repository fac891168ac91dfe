/*
 * Compares file locations and derives a text key and its hash, each computed on first use and then
 * kept attached to the location object.
 */
#include "chat/engine/FileLocationExtensions.h"

#include <functional>

#include "AttachedValues.h"

namespace lumoro {

bool isEqual(const SVFileLocation& location, const SVFileLocation& other) {
    return location.local_id == other.local_id && location.volume_id == other.volume_id &&
           location.secret == other.secret;
}

std::string cacheKey(const std::shared_ptr<SVFileLocation>& location) {
    if (!location) return {};
    auto& attached = AttachedValues::shared();
    if (auto kept = attached.value<std::string>(location, AttachedKey::CacheKey)) return *kept;
    // The casts print negative ids as unsigned: volume 5 with secret -1 gives
    // "5_18446744073709551615".
    std::string key = std::to_string(static_cast<uint64_t>(location->volume_id)) + "_" +
                      std::to_string(static_cast<uint64_t>(location->secret));
    attached.set(location, AttachedKey::CacheKey, key);
    return key;
}

uint64_t hashCacheKey(const std::shared_ptr<SVFileLocation>& location) {
    if (!location) return 0;
    auto& attached = AttachedValues::shared();
    if (auto kept = attached.value<uint64_t>(location, AttachedKey::HashCacheKey)) return *kept;
    // std::hash promises equal results only within one run of the program, so this value should
    // not be stored on disk.
    const uint64_t hash = std::hash<std::string>()(cacheKey(location));
    attached.set(location, AttachedKey::HashCacheKey, hash);
    return hash;
}

}  // namespace lumoro
