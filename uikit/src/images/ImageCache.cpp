#include "uikit/images/ImageCache.h"

namespace lumoro {

plat::ImagePtr ImageCache::objectForKey(uint64_t key) const {
    std::lock_guard lock(mutex_);
    auto it = images_.find(key);
    return it == images_.end() ? nullptr : it->second;
}

void ImageCache::setObject(uint64_t key, plat::ImagePtr image) {
    std::lock_guard lock(mutex_);
    if (image) images_[key] = std::move(image);
    else images_.erase(key);
}

void ImageCache::removeAllObjects() {
    std::lock_guard lock(mutex_);
    images_.clear();
}

size_t ImageCache::count() const {
    std::lock_guard lock(mutex_);
    return images_.size();
}

}  // namespace lumoro
