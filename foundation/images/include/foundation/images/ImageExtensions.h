#pragma once
// Scaled and stretched copies of an image.

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace lumoro {

// A copy `width` points wide with the aspect ratio kept.
plat::ImagePtr scaleImageToWidth(const plat::Image& image, double width);

// A copy of `size`: corners keep their size, edges and centre stretch over
// their parts (insets in points of both the source and the result).
plat::ImagePtr stretchableImageWithSize(const plat::Image& image, plat::Size size, plat::EdgeInsets insets);

// A copy (left + middle + right) wide: the caps keep their width, the part
// between them is stretched to `middle`. Pieces of zero width are left out.
plat::ImagePtr stretchableImageWithCaps(const plat::Image& image, float left, float middle, float right);

}  // namespace lumoro
