#pragma once
// Where the senders put the thumbnails they make, keyed by the thumbnail's
// file location, so the message list shows them at once. The media layer
// installs its image cache; until then the pictures are not kept.

#include <memory>

#include "platform/ui/Image.h"
#include "schema/Schema.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

class SenderImageCache {
public:
    virtual ~SenderImageCache() = default;
    virtual void setImage(const plat::ImagePtr& image, const SVFileLocation& location) = 0;

    static void install(std::shared_ptr<SenderImageCache> cache);
    static UnsetLinks missing();
    // Into the installed cache, if any.
    static void put(const plat::ImagePtr& image, const std::shared_ptr<SVFileLocation>& location);
};

}  // namespace lumoro
