#include "chat/engine/SenderImageCache.h"

#include <mutex>
#include "foundation/UnsetLinks.h"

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

UnsetLinks SenderImageCache::missing() {
    std::lock_guard lock(cacheMutex());
    UnsetLinks unset;
    noteUnset(unset, "SenderImageCache.install", installed());
    return unset;
}

void SenderImageCache::put(const plat::ImagePtr& image, const std::shared_ptr<SVFileLocation>& location) {
    std::shared_ptr<SenderImageCache> cache;
    {
        std::lock_guard lock(cacheMutex());
        cache = installed();
    }
    if (!cache) logUnsetLink("SenderImageCache.install", "keeping a sender's thumbnail");
    else if (image && location) cache->setImage(image, *location);
}

}  // namespace lumoro
