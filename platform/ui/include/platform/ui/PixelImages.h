#pragma once
// Images made from raw pixel rows and images written as JPEG data, for
// pictures that come from outside the view layer (a video display frame).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace plat {

// An image of width by height pixels (`scale` pixels a point) copied from
// rows of 4-byte pixels in the order blue, green, red, alpha with the colour
// premultiplied by alpha (32-bit little-endian words, alpha first), `stride`
// bytes a row, rows from the top. None for a missing buffer, a size of 0 or
// a stride shorter than a row.
ImagePtr imageFromPremultipliedBgra(const uint8_t* pixels, int width, int height, int stride, double scale = 1.0);

// An image's pixels in that same order, rows from the top, `stride` bytes a
// row: a copy of the bitmap itself, with no encoding in between.
struct PremultipliedBgra {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;
    bool empty() const { return width <= 0 || height <= 0; }
};
// Empty for an image that is not valid.
PremultipliedBgra premultipliedBgraOf(const Image& image);

// The image as JPEG bytes; `quality` from 0 (smallest) to 1 (best). Empty
// when the image is empty or cannot be encoded.
std::string jpegData(const Image& image, double quality);

}  // namespace plat
