#pragma once
// Round copies of images, mostly for avatars.

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace lumoro {

class OVImageUtils {
public:
    // A new image of `size` showing the image scaled into a circle (a
    // rounded rectangle whose corner radius is half the width), rendered at
    // `scale` pixels per point (the main screen's by default); none for no
    // image or an image without pixels.
    static plat::ImagePtr roundedImage(const plat::ImagePtr& image, plat::Size size);
    static plat::ImagePtr roundedImage(const plat::ImagePtr& image, plat::Size size, double scale);

    // A new image of `size` showing the image scaled into the ellipse
    // inscribed in it; a transparent image of the size for no image.
    static plat::ImagePtr roundedImageNew(const plat::ImagePtr& image, plat::Size size);
    static plat::ImagePtr roundedImageNew(const plat::ImagePtr& image, plat::Size size, double scale);
};

}  // namespace lumoro
