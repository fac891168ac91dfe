#include "chat/engine/SenderImageCache.h"

#include <mutex>

namespace lumoro {

namespace {

std::mutex& cacheMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<SenderImageCache>& installed() {
    static auto* cache = new std::shared_ptr<SenderImageCache>();
    return *cache;
}

}  // namespace

void SenderImageCache::install(std::shared_ptr<SenderImageCache> cache) {
    std::lock_guard lock(cacheMutex());
    installed() = std::move(cache);
}

void SenderImageCache::put(const plat::ImagePtr& image, const std::shared_ptr<SVFileLocation>& location) {
    std::shared_ptr<SenderImageCache> cache;
    {
        std::lock_guard lock(cacheMutex());
        cache = installed();
    }
    if (cache && image && location) cache->setImage(image, *location);
}

}  // namespace lumoro
