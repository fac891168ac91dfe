#pragma once
// A shared picture cache keyed by number, as owners hand one to many
// avatar layers. Safe to use from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/Image.h"

namespace lumoro {

class ImageCache {
public:
    plat::ImagePtr objectForKey(uint64_t key) const;
    void setObject(uint64_t key, plat::ImagePtr image);
    void removeAllObjects();
    size_t count() const;

private:
    mutable std::mutex mutex_;
    std::map<uint64_t, plat::ImagePtr> images_;
};
using ImageCachePtr = std::shared_ptr<ImageCache>;

}  // namespace lumoro
