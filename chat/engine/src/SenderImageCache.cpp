/*
 * Holds one installable cache for the whole process and forwards senders' thumbnails to it, with a
 * mutex guarding the pointer while install() replaces it.
 */
#include "chat/engine/SenderImageCache.h"

#include <mutex>
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

std::mutex& senderCacheMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<SenderImageCache>& installedCache() {
    static auto* cache = new std::shared_ptr<SenderImageCache>();
    return *cache;
}

}  // namespace

void SenderImageCache::install(std::shared_ptr<SenderImageCache> cache) {
    std::lock_guard lock(senderCacheMutex());
    installedCache() = std::move(cache);
}

UnsetLinks SenderImageCache::missing() {
    std::lock_guard lock(senderCacheMutex());
    UnsetLinks unset;
    noteUnset(unset, "SenderImageCache.install", installedCache());
    return unset;
}

void SenderImageCache::put(const plat::ImagePtr& image, const std::shared_ptr<SVFileLocation>& location) {
    std::shared_ptr<SenderImageCache> cache;
    {
        std::lock_guard lock(senderCacheMutex());
        // Copied under the lock and used after it, so setImage() runs without the mutex and the
        // cache survives a replacement.
        cache = installedCache();
    }
    // A missing cache is logged even when the image or the location is null.
    if (!cache) logUnsetLink("SenderImageCache.install", "keeping a sender's thumbnail");
    else if (image && location) cache->setImage(image, *location);
}

}  // namespace lumoro
