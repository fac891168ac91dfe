#pragma once
// Stored-file locations: equality, the encrypted mark, and the cache key
// (and its hash) that image caches file them under, made once and kept on
// the location.

#include <cstdint>
#include <memory>
#include <string>

#include "schema/Schema.h"

namespace lumoro {

// Equal local_id, volume_id and secret, whatever the data centre.
bool isEqual(const SVFileLocation& location, const SVFileLocation& other);
inline bool isEqualTo(const SVFileLocation& location, const SVFileLocation& other) { return isEqual(location, other); }
inline bool isEncrypted(const SVFileLocation& location) { return location.local_id == -1; }

// "<volume_id>_<secret>", both as unsigned 64-bit decimals; a later change
// of the location leaves the kept key in place.
std::string cacheKey(const std::shared_ptr<SVFileLocation>& location);
uint64_t hashCacheKey(const std::shared_ptr<SVFileLocation>& location);

}  // namespace lumoro
