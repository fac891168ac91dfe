#pragma once
// Where a stored picture lies, as far as the image code needs to know: the
// fields a download item is made from, and the key the picture is cached by.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lumoro {

struct SVPictureLocation {
    int64_t volume_id = 0;
    int32_t local_id = 0;  // -1: the file is stored encrypted
    int64_t secret = 0;
    int32_t dc_id = 0;
    // Where the file is kept on this machine once downloaded.
    std::filesystem::path path;

    // "<volume_id>_<secret>", the text the picture is cached by.
    std::string cacheKey() const;
    // The hash of the cache key, worked out once and remembered.
    uint64_t hashCacheKey() const;

private:
    mutable std::optional<uint64_t> hashCacheKey_;
};
using SVPictureLocationPtr = std::shared_ptr<SVPictureLocation>;

// The cache hash of any text: the same text gives the same number.
uint64_t cacheHashOfString(const std::string& text);

}  // namespace lumoro
