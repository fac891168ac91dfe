/*
 * Makes new images from existing ones: a larger canvas with the picture set inside it, or a plain
 * copy.
 */
#include "uikit/images/ImageAdditions.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

plat::ImagePtr imageWithInsets(const plat::Image& image, plat::EdgeInsets insets) {
    plat::Size size = image.size();
    // A 20 by 10 image with insets top 1, left 2, bottom 3 and right 4 gives 26 by 14, drawn at
    // (2, 3), as y counts from the bottom.
    auto result = plat::Image::make(
        {size.width + insets.left + insets.right, size.height + insets.top + insets.bottom}, image.scale());
    // An invalid image still yields the enlarged canvas with nothing drawn on it, whereas
    // bitmapImage returns null.
    if (!image.isValid()) return result;
    plat::GraphicsContext context(*result);
    image.drawBitmap(context, plat::Rect(insets.left, insets.bottom, size.width, size.height), plat::Rect(),
                     plat::CompositeOp::SourceOver, 1.0);
    return result;
}

plat::ImagePtr bitmapImage(const plat::Image& image) {
    if (!image.isValid()) return nullptr;
    return std::make_shared<plat::Image>(image);
}

}  // namespace lumoro
