/*
 * Draws an image through a rounded clip into a new bitmap. Both public variants end in clippedCopy
 * and use the main screen's scale unless given one, but roundedImage trims the size to whole
 * pixels and answers bad input with null, while roundedImageNew keeps the size as given.
 */
#include "uikit/images/OVImageUtils.h"

#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/PathClip.h"

namespace lumoro {

namespace {

plat::ImagePtr clippedCopy(const plat::ImagePtr& image, plat::Size size, double scale, double radiusX,
                           double radiusY) {
    auto result = plat::Image::make(size, scale);
    // Without a valid image the result is an empty picture of the asked size, which
    // roundedImageNew passes on.
    if (!image || !image->isValid()) return result;
    plat::GraphicsContext context(*result);
    plat::Rect whole(0, 0, size.width, size.height);
    plat::clipToPath(context, plat::BezierPath::roundedRect(whole, radiusX, radiusY));
    image->drawInRect(context, whole, plat::Rect(), plat::CompositeOp::SourceOver, 1.0);
    return result;
}

}  // namespace

plat::ImagePtr OVImageUtils::roundedImage(const plat::ImagePtr& image, plat::Size size) {
    return roundedImage(image, size, plat::mainScreenBackingScale());
}

plat::ImagePtr OVImageUtils::roundedImage(const plat::ImagePtr& image, plat::Size size, double scale) {
    // Written as !(scale > 0) so that NaN is refused too, before the scale is used as a divisor.
    if (!image || !image->isValid() || !(scale > 0)) return nullptr;
    // The bitmap holds whole pixels; the image keeps the asked size in points
    // when the pixel size is whole already.
    plat::Size pixels{std::floor(size.width * scale), std::floor(size.height * scale)};
    // A width of 33.3 at scale 2 is 66.6 pixels, cut to 66, so 33 points and a radius of 16.5.
    plat::Size points{pixels.width / scale, pixels.height / scale};
    double radius = points.width / 2;
    return clippedCopy(image, points, scale, radius, radius);
}

plat::ImagePtr OVImageUtils::roundedImageNew(const plat::ImagePtr& image, plat::Size size) {
    return roundedImageNew(image, size, plat::mainScreenBackingScale());
}

plat::ImagePtr OVImageUtils::roundedImageNew(const plat::ImagePtr& image, plat::Size size, double scale) {
    // Half of each side as radius gives an ellipse, or a circle when the sides are equal.
    return clippedCopy(image, size, scale > 0 ? scale : 1, size.width / 2, size.height / 2);
}

}  // namespace lumoro
