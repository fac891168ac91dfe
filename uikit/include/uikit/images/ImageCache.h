#pragma once
// The shared memory cache of pictures, in two halves: full pictures keyed by
// the file location they came from (its cache key, "<volume_id>_<secret>"),
// and round copies keyed by a number the caller chooses. Each half keeps its
// last 100 pictures; callers treat every look-up as optional. Owners may also
// make a cache of their own and hand it to many avatar layers. Safe to use
// from any thread.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/Image.h"
#include "uikit/images/SVFileLocation.h"

namespace lumoro {

class ImageCache {
public:
    static constexpr size_t kCountLimit = 100;

    // The process-wide cache.
    static ImageCache& sharedManager();

    // Full pictures by location. A missing picture is refused with a log line.
    void setImage(plat::ImagePtr image, const SVPictureLocation& location);
    void setObject(plat::ImagePtr image, const std::string& cacheKey);
    plat::ImagePtr imageFromMemory(const SVPictureLocation& location) const;
    // The same picture whatever the round size.
    plat::ImagePtr imageFromMemory(const SVPictureLocation& location, int32_t round) const;
    void removeFromCache(const SVPictureLocation& location);
    // A picture cached under `from` moves to `to`; otherwise nothing changes.
    void editCacheKey(const SVPictureLocation& from, const SVPictureLocation& to);
    size_t fullCount() const;

    // Round copies by number; a missing picture is ignored.
    plat::ImagePtr roundImageFromMemoryByHash(uint64_t hash) const;
    void setRoundImageToMemory(plat::ImagePtr image, uint64_t hash);
    // The round half under the names the avatar layers use; none removes.
    plat::ImagePtr objectForKey(uint64_t key) const { return roundImageFromMemoryByHash(key); }
    void setObject(uint64_t key, plat::ImagePtr image);
    void removeAllObjects();
    size_t count() const;

    // Empties the round copies, then the full pictures.
    void clear();

private:
    template <typename Key>
    struct Half {
        std::map<Key, plat::ImagePtr> images;
        std::list<Key> order;  // oldest first
        void put(const Key& key, plat::ImagePtr image);
        void erase(const Key& key);
        plat::ImagePtr get(const Key& key) const;
        void clear();
    };

    mutable std::mutex mutex_;
    Half<std::string> full_;
    Half<uint64_t> round_;
};
using ImageCachePtr = std::shared_ptr<ImageCache>;

}  // namespace lumoro
