#pragma once
// The senders' thumbnails go into the kit's shared picture cache, under the
// cache key of the file location the sent file will have, so the message
// cells show them before any download.

#include "chat/engine/FileLocationExtensions.h"
#include "chat/engine/SenderImageCache.h"
#include "schema/Schema.h"
#include "uikit/images/ImageCache.h"

namespace lumoro {

class KitSenderImageCache : public SenderImageCache {
public:
    void setImage(const plat::ImagePtr& image, const SVFileLocation& location) override {
        ImageCache::sharedManager().setObject(image, cacheKey(std::make_shared<SVFileLocation>(location)));
    }
};

}  // namespace lumoro
