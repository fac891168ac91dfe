#pragma once
// Encodings of an image's pixels beyond PNG.

#include <string>

#include "platform/ui/Image.h"

namespace plat {

// JPEG at `quality` (0..1), transparency flattened onto white; empty when
// the image has no pixels.
std::string jpegData(const Image& image, double quality);

}  // namespace plat
