#pragma once
// Additions to images: transparent margins, and a plain bitmap copy for the
// code that wants pixels rather than an image that may draw itself.

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace lumoro {

// A new image larger by left + right across and top + bottom up, with the
// image drawn at (left, bottom) at its own size; the margins are transparent.
plat::ImagePtr imageWithInsets(const plat::Image& image, plat::EdgeInsets insets);

// A new plain bitmap of the image's pixels; none when it holds none.
plat::ImagePtr bitmapImage(const plat::Image& image);

}  // namespace lumoro
