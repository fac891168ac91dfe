#include "foundation/images/ImageUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "QtImageBridge.h"
#include "foundation/images/TentBlur.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

plat::ImagePtr ImageUtils::roundCorners(const plat::ImagePtr& image, plat::Size radii) {
    if (!image) return nullptr;
    return qtbridge::roundedCopy(*image, radii.width, radii.height);
}

plat::ImagePtr ImageUtils::blurImage(const plat::ImagePtr& image, int32_t blurRadius, plat::Size frameSize) {
    if (!image || !image->isValid()) return nullptr;
    int width = int(frameSize.width), height = int(frameSize.height);
    if (width <= 0 || height <= 0) return nullptr;
    qtbridge::Pixels pixels = qtbridge::pixelsOf(*image, width, height);
    if (pixels.empty()) return nullptr;
    // A negative radius would widen to an enormous kernel; it means no blur.
    if (blurRadius < 0) LUM_LOG_WARN("negative blur radius %d taken as 0", blurRadius);
    uint64_t radius = blurRadius < 0 ? 0 : uint64_t(blurRadius);
    qtbridge::Pixels blurred = pixels;
    tentBlur(pixels.bytes.data(), blurred.bytes.data(), pixels.width, pixels.height, pixels.rowBytes, radius);
    return qtbridge::imageOf(blurred, 1.0);
}

plat::ImagePtr createBlurredImage(const plat::Image& image, uint64_t radius) {
    qtbridge::Pixels pixels = qtbridge::pixelsOf(image);
    if (pixels.empty()) return nullptr;
    qtbridge::Pixels blurred = pixels;
    tentBlur(pixels.bytes.data(), blurred.bytes.data(), pixels.width, pixels.height, pixels.rowBytes, radius);
    return qtbridge::imageOf(blurred, image.scale());
}

plat::ImagePtr ImageUtils::imageResize(const plat::ImagePtr& image, plat::Size newSize) {
    if (!image || !image->isValid()) {
        LUM_LOG_RAW(plat::log::Level::Error, "%s [Line %d] Invalid Image", __func__, __LINE__);
        return nullptr;
    }
    auto out = plat::Image::make(newSize, image->scale());
    if (!out->isValid()) return out;
    plat::GraphicsContext context(*out);
    image->drawInRect(context, plat::Rect({0, 0}, newSize), plat::Rect(), plat::CompositeOp::Copy, 1.0);
    return out;
}

const plat::Color& identiconColor(int index) {
    static const std::array<plat::Color, 4> palette = {
        plat::Color::rgb255(0xFF, 0xFF, 0xFF), plat::Color::rgb255(0xD5, 0xE6, 0xF3),
        plat::Color::rgb255(0x2D, 0x57, 0x75), plat::Color::rgb255(0x2F, 0x99, 0xC9)};
    return palette[std::size_t(std::clamp(index, 0, 3))];
}

int32_t get_bits(const uint8_t* buffer, std::size_t length, uint32_t position, uint32_t count) {
    std::size_t start = position / 8;
    uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (start + i < length) word |= uint32_t(buffer[start + i]) << (8 * i);
    uint64_t mask = count >= 32 ? 0xFFFFFFFFull : ((uint64_t(1) << count) - 1);
    return int32_t(uint32_t((word >> (position % 8)) & mask));
}

plat::ImagePtr SVIdenticonImage(const std::string& keyData, plat::Size size) {
    std::array<uint8_t, 128> bits{};
    std::memcpy(bits.data(), keyData.data(), std::min(keyData.size(), bits.size()));
    auto image = plat::Image::make({std::floor(size.width), std::floor(size.height)});
    if (!image->isValid()) return image;
    const double cell = std::floor(float(size.width) / 8.0f);
    plat::GraphicsContext context(*image);
    uint32_t position = 0;
    for (int row = 7; row >= 0; --row) {
        for (int column = 0; column < 8; ++column, position += 2) {
            int value = get_bits(bits.data(), bits.size(), position, 2);
            context.fillRect(plat::Rect(column * cell, row * cell, cell, cell), identiconColor(value));
        }
    }
    return image;
}

plat::ImagePtr cropCenterWithSize(const plat::ImagePtr& image, plat::Size size) {
    if (!image) return nullptr;
    plat::Size source = image->size();
    plat::Rect region = source.width > source.height
                            ? plat::Rect(std::ceil((source.width - source.height) / 2), 0, source.height, source.height)
                            : plat::Rect(0, std::ceil((source.height - source.width) / 2), source.width, source.width);
    auto out = plat::Image::make(size, image->scale());
    if (!out->isValid()) return out;
    plat::GraphicsContext context(*out);
    image->drawInRect(context, plat::Rect({0, 0}, size), region, plat::CompositeOp::SourceOver, 1.0);
    return out;
}

std::optional<std::string> compressImage(const std::string& data, float factor) {
    return qtbridge::jpegOf(data, factor);
}

std::optional<std::string> compressImage(const plat::Image& image, float factor) {
    return qtbridge::jpegOf(image, factor);
}

plat::ImagePtr imageFromFile(const std::filesystem::path& path) { return plat::Image::fromFile(path); }

plat::ImagePtr strongResize(const plat::ImagePtr& image, int32_t maximum) {
    if (!image) return nullptr;
    auto copy = std::make_shared<plat::Image>(*image);
    plat::Size size = copy->size();
    if (size.width < maximum && size.height < maximum) return copy;
    plat::ImagePtr result = copy;
    if (size.width > maximum) {
        float k = float(maximum) / float(size.width);
        result = ImageUtils::imageResize(result, {size.width * k, size.height * k});
    }
    if (result && result->size().height > maximum) {
        plat::Size current = result->size();
        float k = float(maximum) / float(current.height);
        result = ImageUtils::imageResize(result, {current.width * k, current.height * k});
    }
    return result;
}

}  // namespace lumoro
