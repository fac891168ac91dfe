/*
 * Keeps images in memory in two separate halves: full_ is keyed by a location's cache string,
 * round_ by a 64-bit hash. Each half drops its oldest written entries past kCountLimit. The halves
 * don't lock themselves; the manager's methods hold mutex_ around each access.
 */
#include "uikit/images/ImageCache.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace lumoro {

template <typename Key>
void ImageCache::Half<Key>::put(const Key& key, plat::ImagePtr image) {
    // Each key must stand in order once, or the trim below could evict an image that was just
    // rewritten. With A, B stored, writing A again gives B, A, so B goes first; reading doesn't
    // change the order.
    if (images.count(key)) order.remove(key);
    images[key] = std::move(image);
    order.push_back(key);
    while (images.size() > kCountLimit) {
        images.erase(order.front());
        order.pop_front();
    }
}

template <typename Key>
void ImageCache::Half<Key>::erase(const Key& key) {
    if (images.erase(key)) order.remove(key);
}

template <typename Key>
plat::ImagePtr ImageCache::Half<Key>::get(const Key& key) const {
    auto found = images.find(key);
    return found == images.end() ? nullptr : found->second;
}

template <typename Key>
void ImageCache::Half<Key>::clear() {
    images.clear();
    order.clear();
}

ImageCache& ImageCache::sharedManager() {
    // Never deleted, so it can still be used while other static objects are torn down at exit.
    static ImageCache* shared = new ImageCache();
    return *shared;
}

void ImageCache::setImage(plat::ImagePtr image, const SVPictureLocation& location) {
    setObject(std::move(image), location.cacheKey());
}

void ImageCache::setObject(plat::ImagePtr image, const std::string& cacheKey) {
    if (!image) {
        LUM_LOG_ERROR("nil value");
        return;
    }
    std::lock_guard lock(mutex_);
    full_.put(cacheKey, std::move(image));
}

plat::ImagePtr ImageCache::imageFromMemory(const SVPictureLocation& location) const {
    std::lock_guard lock(mutex_);
    return full_.get(location.cacheKey());
}

plat::ImagePtr ImageCache::imageFromMemory(const SVPictureLocation& location, int32_t) const {
    return imageFromMemory(location);
}

void ImageCache::removeFromCache(const SVPictureLocation& location) {
    std::lock_guard lock(mutex_);
    full_.erase(location.cacheKey());
}

void ImageCache::editCacheKey(const SVPictureLocation& from, const SVPictureLocation& to) {
    std::lock_guard lock(mutex_);
    // The local pointer keeps the image alive across the erase. Both steps share one lock, so no
    // reader finds the image under neither key; an image already stored for the new key is
    // replaced.
    plat::ImagePtr image = full_.get(from.cacheKey());
    if (!image) return;
    full_.erase(from.cacheKey());
    full_.put(to.cacheKey(), std::move(image));
}

size_t ImageCache::fullCount() const {
    std::lock_guard lock(mutex_);
    return full_.images.size();
}

plat::ImagePtr ImageCache::roundImageFromMemoryByHash(uint64_t hash) const {
    std::lock_guard lock(mutex_);
    return round_.get(hash);
}

void ImageCache::setRoundImageToMemory(plat::ImagePtr image, uint64_t hash) {
    if (!image) return;
    std::lock_guard lock(mutex_);
    round_.put(hash, std::move(image));
}

void ImageCache::setObject(uint64_t key, plat::ImagePtr image) {
    std::lock_guard lock(mutex_);
    // A null image removes the entry here, while setRoundImageToMemory ignores null.
    if (image) round_.put(key, std::move(image));
    else round_.erase(key);
}

// Empties round_ only, just as count() counts round_ only; clear() empties both halves.
void ImageCache::removeAllObjects() {
    std::lock_guard lock(mutex_);
    round_.clear();
}

size_t ImageCache::count() const {
    std::lock_guard lock(mutex_);
    return round_.images.size();
}

void ImageCache::clear() {
    std::lock_guard lock(mutex_);
    round_.clear();
    full_.clear();
}

}  // namespace lumoro
