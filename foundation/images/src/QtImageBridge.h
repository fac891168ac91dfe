#pragma once
// The few image services the view layer does not offer yet (raw pixel
// buffers, JPEG encoding, clipping to a rounded path), done with Qt's image
// classes. Only this file pair sees Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace lumoro::qtbridge {

// Premultiplied 32-bit pixels, top row first, alpha in the high byte of
// each little-endian word.
struct Pixels {
    int width = 0;
    int height = 0;
    std::size_t rowBytes = 0;
    std::vector<uint8_t> bytes;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The image's pixels; when `width` and `height` are given, the image drawn
// scaled into that many pixels.
Pixels pixelsOf(const plat::Image& image, int width = 0, int height = 0);
// An image of the pixels at `scale` pixels per point.
plat::ImagePtr imageOf(const Pixels& pixels, double scale);

std::optional<std::string> jpegOf(const std::string& data, float factor);
std::optional<std::string> jpegOf(const plat::Image& image, float factor);

plat::ImagePtr roundedCopy(const plat::Image& image, double radiusX, double radiusY);

}  // namespace lumoro::qtbridge
