#pragma once
// A memory cache of pictures and of their round copies, keyed by file
// location ("<volume_id>_<local_id>_<secret>", so locations that differ only
// in their local id are kept apart) and, for round copies, the round size
// ("..._<round size>"). It keeps its last 200 pictures; every look-up is
// answered on the main thread, a caller elsewhere waiting for it. A round
// copy is made on demand from a cached full picture and kept. There is no
// disk tier: a picture that is not in memory is not there.

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Image.h"
#include "uikit/images/SVFileLocation.h"

namespace lumoro {

class OVImageManager {
public:
    static constexpr size_t kCountLimit = 200;

    static OVImageManager& instance();

    // The full picture of the location (round size 0), else its round copy.
    plat::ImagePtr getImageFromCache(const SVPictureLocation& location);
    plat::ImagePtr getImageFromCache(const SVPictureLocation& location, int32_t round);
    // A copy of the picture with corners of radius `roundSize`, kept under `key`; none for no picture.
    plat::ImagePtr createRoundImageFromImage(const plat::ImagePtr& image, int32_t roundSize, const std::string& key);
    static plat::ImagePtr roundCornersImageCornerRadius(double radius, const plat::ImagePtr& image);

    // The memory cache itself (main thread): pictures are put in by key.
    void setObject(plat::ImagePtr image, const std::string& key);
    plat::ImagePtr objectForKey(const std::string& key) const;
    void removeAllObjects();
    size_t count() const;

    static std::string fullKey(const SVPictureLocation& location);
    static std::string roundKey(const SVPictureLocation& location, int32_t round);

private:
    plat::ImagePtr lookUp(const SVPictureLocation& location, int32_t round);

    std::map<std::string, plat::ImagePtr> images_;
    std::list<std::string> order_;  // oldest first
};

// The rectangle with corners that are quarter ellipses of those radii; the
// plain rectangle when either is 0.
plat::BezierPath addRoundedRectToPath(const plat::Rect& rect, double ovalWidth, double ovalHeight);

}  // namespace lumoro
